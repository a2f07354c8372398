// Keyboard use of the application. Usage: see keyboard.h.

#include "ui/keyboard.h"

#include "ui/interactive_list_view.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

const char* const kRadiusProperty = "qvFocusRadius";
const char* const kOwnFocusProperty = "qvOwnFocus";
const QString kRingName = QStringLiteral("qvFocusRing");
constexpr double kDefaultRadius = 4;
constexpr double kRingWidth = 2;
constexpr double kRingGap = 2;  // between the control and the ring

// The ring is a QFocusFrame so that assistive technology leaves it out of the window's tree, as
// it does for every focus frame. It does not follow a widget by itself: KeyboardSupport places it.
class FocusRing : public QFocusFrame {
 public:
  explicit FocusRing(QWidget* window) : QFocusFrame(window) {
    setObjectName(kRingName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  // `ring` is the centre line of the stroke in the window's coordinates.
  void place(const QRectF& ring, double radius, const QRect& clip) {
    const double half = kRingWidth / 2;
    const QRect bounds = ring.adjusted(-half - 1, -half - 1, half + 1, half + 1).toAlignedRect() & clip;
    if (bounds.isEmpty()) {
      hide();
      return;
    }
    const QRectF local = ring.translated(-bounds.topLeft());
    if (local != _ring || radius != _radius) {
      _ring = local;
      _radius = radius;
      update();
    }
    if (geometry() != bounds) setGeometry(bounds);
    // Raising repaints what lies under the ring even when it is on top already.
    if (!isTopmost()) raise();
    show();
  }

 protected:
  bool isTopmost() const {
    const QObjectList& siblings = parentWidget()->children();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
      auto* w = qobject_cast<QWidget*>(*it);
      if (w && !w->isWindow()) return w == this;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A line of the surface colour inside the ring keeps it apart from a control or a row that
    // is filled with a colour close to the ring's own.
    const Scheme& s = Theme::scheme();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s.primary(), kRingWidth));
    p.drawRoundedRect(_ring, _radius, _radius);
    const double in = kRingWidth / 2 + 0.5;
    p.setPen(QPen(s.surface(), 1));
    p.drawRoundedRect(_ring.adjusted(in, in, -in, -in), std::max(0.0, _radius - in), std::max(0.0, _radius - in));
  }

 private:
  QRectF _ring;
  double _radius = 0;
};

FocusRing* ringOf(QWidget* window, bool create) {
  if (!window) return nullptr;
  auto* ring = window->findChild<FocusRing*>(kRingName, Qt::FindDirectChildrenOnly);
  if (!ring && create) ring = new FocusRing(window);
  return ring;
}

bool isEnterKey(const QKeyEvent* e) {
  return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
         (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}

class KeyboardSupport : public QObject {
 public:
  KeyboardSupport() : QObject(qApp) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      _target = now;
      schedule();
    });
  }

  bool keyboard() const { return _keyboard; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!_keyboard && !isModifierKey(key->key())) {
          _keyboard = true;
          schedule();
        }
        // A focused button takes Enter as it takes Space (a push button does so by itself).
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && isEnterKey(key) && button == QApplication::focusWidget() &&
            !qobject_cast<QPushButton*>(button) && button->isEnabled() && button->isVisible()) {
          if (!key->isAutoRepeat()) button->click();
          return true;
        }
        // A plain list opens its current row on Space as on Enter (lists of their own kind
        // decide for themselves).
        auto* list = qobject_cast<QListView*>(watched);
        if (list && list->metaObject() == &QListView::staticMetaObject && key->key() == Qt::Key_Space &&
            key->modifiers() == Qt::NoModifier && list == QApplication::focusWidget() &&
            list->currentIndex().isValid()) {
          if (!key->isAutoRepeat()) emit list->activated(list->currentIndex());
          return true;
        }
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
        if (_keyboard) {
          _keyboard = false;
          schedule();
        }
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange:
      case QEvent::ParentChange:
      case QEvent::LayoutDirectionChange:
        if (_target && watched->isWidgetType() &&
            (watched == _target || static_cast<QWidget*>(watched)->isAncestorOf(_target)))
          schedule();
        break;
      case QEvent::Paint:
        // A list's current row and a tab bar's current tab change without moving the control.
        if (_target && (watched == _target || watched->parent() == _target)) schedule();
        break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void schedule() {
    if (_scheduled) return;
    _scheduled = true;
    QTimer::singleShot(0, this, [this] {
      _scheduled = false;
      placeRing();
    });
  }

  void hideRing() {
    if (_ring) _ring->hide();
  }

  void placeRing() {
    QWidget* w = _target;
    // A page that holds the focus only to hear its keys (it takes none by Tab or click) is no
    // control: no ring around the whole page.
    if (!_keyboard || !w || !w->isVisible() || w->isWindow() || w->focusPolicy() == Qt::NoFocus ||
        w->property(kOwnFocusProperty).toBool()) {
      hideRing();
      return;
    }
    QWidget* window = w->window();
    if (window->windowType() == Qt::Popup) {  // menus mark their entries themselves
      hideRing();
      return;
    }
    FocusRing* ring = ringOf(window, true);
    if (_ring && _ring != ring) _ring->hide();
    _ring = ring;

    // The part of the control that has the focus, in its own coordinates.
    QRect part = w->rect();
    bool inside = false;
    std::optional<double> partRadius;
    auto* rows = qobject_cast<InteractiveListView*>(w);
    if (const auto control = rows ? rows->focusedRowControl() : std::nullopt) {
      // A control drawn inside the current row: the ring goes around it.
      part = QRect(rows->viewport()->mapTo(rows, control->rect.topLeft()), control->rect.size());
      partRadius = control->radius;
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      const QModelIndex current = view->currentIndex();
      const QRect row = current.isValid() ? view->visualRect(current) : QRect();
      if (!row.isEmpty()) {
        part = QRect(view->viewport()->mapTo(view, row.topLeft()), row.size()) & view->viewport()->geometry();
        inside = true;
      }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w); tabs && tabs->currentIndex() >= 0) {
      part = tabs->tabRect(tabs->currentIndex());
      inside = true;
    }
    // What of the window shows the control: scrolled views cut it off.
    QRect clip = window->rect();
    for (QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
      if (auto* area = qobject_cast<QAbstractScrollArea*>(a)) {
        const QWidget* viewport = area->viewport();
        clip &= QRect(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
      }
    }
    const QRectF box(QRect(w->mapTo(window, part.topLeft()), part.size()));
    if (part.isEmpty() || !clip.intersects(box.toRect())) {
      ring->hide();
      return;
    }
    const QVariant radiusValue = w->property(kRadiusProperty);
    double radius = partRadius ? *partRadius : radiusValue.isValid() ? radiusValue.toDouble() : kDefaultRadius;
    if (radius < 0) radius = box.height() / 2;
    const double half = kRingWidth / 2;
    const double out = inside ? -(half + 1) : kRingGap + half;
    QRectF line = box.adjusted(-out, -out, out, out);
    radius = std::max(0.0, radius + out);
    // Where the ring would leave the visible part, it runs along its edge instead.
    line = line.intersected(QRectF(clip).adjusted(half, half, -half, -half));
    radius = std::min(radius, std::min(line.width(), line.height()) / 2);
    ring->place(line, radius, clip);
  }

  QPointer<QWidget> _target;
  QPointer<FocusRing> _ring;
  // Until the pointer is first used the focus is drawn, so that the first control a page gives the
  // keyboard shows before any key is pressed.
  bool _keyboard = true;
  bool _scheduled = false;
};

KeyboardSupport* support = nullptr;

void collectLayout(QLayout* layout, QList<QWidget*>& out) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget())
      out.append(w);
    else if (QLayout* inner = item->layout())
      collectLayout(inner, out);
  }
}

void collectFocusable(QWidget* w, QList<QWidget*>& out, QSet<QWidget*>& seen) {
  if (seen.contains(w)) return;
  seen.insert(w);
  if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) out.append(w);
  QList<QWidget*> children;
  if (QLayout* layout = w->layout()) collectLayout(layout, children);
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && !child->isWindow() && !children.contains(child)) children.append(child);
  }
  for (QWidget* child : children)
    if (child->parentWidget() == w) collectFocusable(child, out, seen);
}

}  // namespace

void installKeyboardSupport() {
  if (!support && qApp) support = new KeyboardSupport;
}

bool focusRingVisible() { return support && support->keyboard(); }

QWidget* focusRingOf(QWidget* window) { return ringOf(window, false); }

void setFocusRingRadius(QWidget* widget, double radius) { widget->setProperty(kRadiusProperty, radius); }

void setDrawsOwnFocus(QWidget* widget, bool own) { widget->setProperty(kOwnFocusProperty, own); }

void orderFocusByLayout(QWidget* root) {
  QList<QWidget*> chain;
  QSet<QWidget*> seen;
  collectFocusable(root, chain, seen);
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QString literalText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('&'), QLatin1String("&&"));
  return shown;
}

}  // namespace ui
