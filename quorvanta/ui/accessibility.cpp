// Roles, states and the modal-aware window tree for assistive technology. Usage: see accessibility.h.

#include "ui/accessibility.h"

#include "ui/overlay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QMenu>
#include <QPointer>
#include <QTabBar>

namespace ui {

namespace {

// Describes widgets to assistive technology through Qt's accessibility factories. Roles and the
// checked and selected states live as dynamic properties on the widget itself: the setters at the
// end write them and announce changes, and KitAccessible reads them back on every query. The
// factory chooses the description: tab bars without a role of their own get one that lists their
// tabs, while widgets with a role and layer hosts get KitAccessible, which also hides what an open
// modal layer covers. The setters install the factory before they write anything.
constexpr const char* kRole = "qvAccessibleRole";
constexpr const char* kCheckable = "qvAccessibleCheckable";
constexpr const char* kChecked = "qvAccessibleChecked";
constexpr const char* kSelectable = "qvAccessibleSelectable";
constexpr const char* kSelected = "qvAccessibleSelected";

// A top-level widget of our own (the main window, a test's window): it hosts the modal layers. A
// widget that is only being built without a parent yet (a slider before it joins its row) is a window
// in name only, and keeps Qt's own description.
bool isLayerHost(const QWidget* w) {
  // The answer can change during a widget's life: a parentless widget gives false until its native
  // window is created, and may give true afterwards.
  if (!w->isWindow() || !w->testAttribute(Qt::WA_WState_Created)) return false;
  // The QFrame test also rules out its subclasses, such as labels and scroll areas, when they are
  // windows of their own.
  return !qobject_cast<const QDialog*>(w) && !qobject_cast<const QMenu*>(w) && !qobject_cast<const QMainWindow*>(w) &&
         !qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QFrame*>(w) &&
         !qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QAbstractSpinBox*>(w) &&
         !qobject_cast<const QComboBox*>(w) && !qobject_cast<const QTabBar*>(w) &&
         !qobject_cast<const QFocusFrame*>(w);
}

// The children assistive technology sees, as Qt's own widget tree lists them.
QList<QWidget*> childWidgets(const QWidget* widget) {
  QList<QWidget*> widgets;
  for (QObject* o : widget->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || qobject_cast<QFocusFrame*>(w) || qobject_cast<QMenu*>(w)) continue;
    const QString name = w->objectName();
    if (name == QLatin1String("qt_rubberband") || name == QLatin1String("qt_spinbox_lineedit")) continue;
    widgets.append(w);
  }
  return widgets;
}

// Describes a widget from its dynamic properties and holds no copy of them, so a later change of
// role or state shows at the next query without a new interface. The role given to the constructor
// serves only while the widget has no role property, as with a layer host.
class KitAccessible : public QAccessibleWidget {
 public:
  KitAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  QAccessible::Role role() const override {
    const QVariant r = widget()->property(kRole);
    return r.isValid() ? QAccessible::Role(r.toInt()) : QAccessibleWidget::role();
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const QWidget* w = widget();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) {
      s.checkable = true;
      s.checked = b->isChecked();
    }
    // Runs after the button's own state, so on a checkable button that also carries the property,
    // the property decides what is reported as checked.
    if (w->property(kCheckable).toBool()) {
      s.checkable = true;
      s.checked = w->property(kChecked).toBool();
    }
    if (w->property(kSelectable).toBool()) {
      s.selectable = true;
      s.selected = w->property(kSelected).toBool();
    }
    if (role() == QAccessible::Dialog || role() == QAccessible::PopupMenu) s.modal = true;
    return s;
  }

  QString text(QAccessible::Text t) const override { return spokenText(ownText(t)); }

  // The press or toggle action goes in front of the actions Qt offers itself, such as setting the
  // focus. A disabled button gets neither, and isPressable() turns away disabled controls as well.
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (auto* b = qobject_cast<const QAbstractButton*>(widget()); b && b->isEnabled())
      names.prepend(b->isCheckable() ? toggleAction() : pressAction());
    else if (isPressable())
      names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    // Either name works for either sort of button. click() takes the button's normal path, so a
    // checkable one toggles and its signals are emitted.
    if (auto* b = qobject_cast<QAbstractButton*>(widget());
        b && b->isEnabled() && (name == pressAction() || name == toggleAction())) {
      b->click();
      return;
    }
    if (name == pressAction() && isPressable()) {
      // As the pointer does: a click in the middle of the control.
      QWidget* w = widget();
      // A control of 200 by 40 is pressed at (100, 20). The same point is also given in screen
      // coordinates, since a mouse event carries both.
      const QPointF at(w->width() / 2.0, w->height() / 2.0);
      const QPointF global = w->mapToGlobal(at);
      QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &down);
      // The held buttons are none here, because on a release the left button is already up; on the
      // press above it counts as held.
      QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &up);
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  // A window with an open modal layer shows only that layer (and the message bars above it).
  int childCount() const override { return int(visibleChildren().size()); }
  // The index counts in the filtered list, which is built anew on each call. childCount(), child()
  // and indexOfChild() must all use visibleChildren(), or their numbers would disagree; an index
  // is good only until a layer opens or closes.
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = visibleChildren();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The type check makes the cast below valid. A widget that an open layer hides is not in the
    // list, so it too gives -1.
    if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
    return int(visibleChildren().indexOf(static_cast<QWidget*>(child->object())));
  }

 private:
  QString ownText(QAccessible::Text t) const {
    QString s = QAccessibleWidget::text(t);
    // A name that Qt already supplies wins, and the other kinds of text pass through unchanged.
    // The fallbacks below serve only an empty name.
    if (t != QAccessible::Name || !s.isEmpty()) return s;
    if (auto* b = qobject_cast<const QAbstractButton*>(widget())) return b->text();
    // The role is tested as well because a list item that is disabled or takes no focus is not
    // pressable, yet still needs a name.
    if (isPressable() || role() == QAccessible::ListItem) {
      // A row reads its texts, in order.
      QStringList parts;
      // Labels at any depth count. Visibility is judged relative to this widget, so a row that is
      // itself hidden still has a name. Rich text is skipped because text() would return its
      // markup. Labels "Network" and "On" give "Network, On".
      for (QLabel* l : widget()->findChildren<QLabel*>())
        if (l->isVisibleTo(widget()) && !l->text().isEmpty() && l->textFormat() != Qt::RichText) parts << l->text();
      return parts.join(QStringLiteral(", "));
    }
    if (role() == QAccessible::Dialog) {
      // A layer is named by its title.
      if (auto* title = widget()->findChild<QLabel*>(QStringLiteral("qvLayerTitle")); title && !title->text().isEmpty())
        return title->text();
      // A sheet without a title: its first text says what it is about.
      for (QLabel* l : widget()->findChildren<QLabel*>())
        if (l->isVisibleTo(widget()) && !l->text().isEmpty() && l->textFormat() != Qt::RichText) return l->text();
    }
    return s;
  }
  // A painted control of the kit that the user presses (a row, a switch row, a mark).
  bool isPressable() const {
    // Real buttons are left out because they are handled through click(). For the rest, enabled,
    // focusable and one of the roles below must all hold; actionNames(), doAction() and ownText()
    // rely on this same answer.
    const QWidget* w = widget();
    if (qobject_cast<const QAbstractButton*>(w) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    switch (role()) {
      case QAccessible::ListItem:
      case QAccessible::Button:
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
      case QAccessible::MenuItem:
      case QAccessible::PageTab: return true;
      default: return false;
    }
  }
  QList<QWidget*> visibleChildren() const {
    QList<QWidget*> children = childWidgets(widget());
    // Only a host is filtered; elsewhere the children are listed as they are, closing layers
    // included.
    if (!isLayerHost(widget())) return children;
    // A layer that is closing has left the tree already.
    children.removeIf([](QWidget* w) {
      auto* o = qobject_cast<Overlay*>(w);
      return o && !o->isOpen();
    });
    // With two layers open, only the upper one is listed. Children content, layer A, layer B on
    // top and a message bar give B and the bar, in their original order.
    Overlay* top = Overlay::topmost(widget());
    if (!top) return children;
    QList<QWidget*> shown;
    for (QWidget* w : children)
      if (w == top || w->objectName() == QLatin1String("qvMessageBar")) shown.append(w);
    return shown;
  }
};

// A tab of a tab bar: a page tab, selected while it is the current one.
class TabAccessible : public PaintedPartAccessible {
 public:
  TabAccessible(QTabBar* bar, int index) : PaintedPartAccessible(bar), _bar(bar), _index(index) {}

  bool isValid() const override { return _bar && _index < _bar->count(); }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) {
      const QString name = _bar->accessibleTabName(_index);
      if (!name.isEmpty()) return spokenText(name);
      QString shown = _bar->tabText(_index);  // "&&" stands for one "&"
      return spokenText(shown.replace(QLatin1String("&&"), QLatin1String("&")));
    }
    if (t == QAccessible::Description) return spokenText(_bar->tabToolTip(_index));
    return {};
  }

  // tabRect() is in the bar's coordinates, while assistive technology expects the screen's, so the
  // corner is mapped and the size kept.
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = _bar->tabRect(_index);
    return QRect(_bar->mapToGlobal(r.topLeft()), r.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.invisible = !_bar->isVisible() || !_bar->isTabVisible(_index);
    s.disabled = !_bar->isTabEnabled(_index);
    s.focusable = true;
    // The keyboard focus belongs to the bar as a whole; the current tab stands for it.
    s.focused = _bar->hasFocus() && _bar->currentIndex() == _index;
    s.selectable = true;
    s.selected = _bar->currentIndex() == _index;
    return s;
  }

  QStringList actionNames() const override { return isValid() ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    // Choosing the tab emits currentChanged when the index changes, and the handler in
    // TabBarAccessible then announces it.
    if (name == pressAction() && isValid() && _bar->isTabEnabled(_index)) _bar->setCurrentIndex(_index);
  }

 private:
  QPointer<QTabBar> _bar;
  int _index;
};

// A tab bar and its tabs, the current one selected (Qt's own description tells which tab has the
// focus, but not which one is chosen).
class TabBarAccessible : public QAccessibleWidget {
 public:
  explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {
    // The handler captures the bar rather than this interface and looks the interface up again, so
    // it does not depend on this object staying alive.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [bar](int now) {
      // The signal carries only the new index, so the previous one is kept as a property on the
      // bar. Going from tab 0 to tab 2 announces both: 0 lost the selection and 2 gained it. An
      // index of -1, as for an empty bar, is skipped.
      const QVariant before = bar->property("qvAccessibleTab");
      bar->setProperty("qvAccessibleTab", now);
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
      QAccessible::State which;
      // The flag says which state changed, not its new value, which is why the same one serves the
      // tab that was left and the tab that was chosen.
      which.selected = true;
      for (int index : {before.isValid() ? before.toInt() : -1, now}) {
        QAccessibleInterface* tab = iface && index >= 0 ? iface->child(index) : nullptr;
        if (!tab) continue;
        QAccessibleStateChangeEvent event(tab, which);
        QAccessible::updateAccessibility(&event);
      }
    });
    bar->setProperty("qvAccessibleTab", bar->currentIndex());
  }
  ~TabBarAccessible() override {
    // The tab descriptions were registered by child(), so they are removed together with the bar's
    // own.
    for (QAccessible::Id id : _tabs) QAccessible::deleteAccessibleInterface(id);
  }

  // Named, as Qt names a tab bar, by its chosen tab.
  QString text(QAccessible::Text t) const override {
    QString s = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !s.isEmpty() || bar()->currentIndex() < 0) return s;
    return child(bar()->currentIndex())->text(QAccessible::Name);
  }

  int childCount() const override { return bar()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Descriptions are made on demand and without gaps: asking for index 2 first creates 0, 1 and
    // 2, so the entry at a position always describes that same index. The list does not shrink
    // when tabs go; the range check above hides the surplus.
    while (_tabs.size() <= index)
      _tabs.append(QAccessible::registerAccessibleInterface(new TabAccessible(bar(), int(_tabs.size()))));
    return QAccessible::accessibleInterface(_tabs.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Looks only among descriptions already made, and stops at the current tab count, so a
    // leftover place is not reported as a child.
    for (int i = 0; i < _tabs.size() && i < childCount(); ++i)
      if (QAccessible::accessibleInterface(_tabs.at(i)) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
  }

 private:
  // The cast holds because the constructor accepts nothing but a QTabBar.
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
  mutable QList<QAccessible::Id> _tabs;  // one description per place; a place beyond the tabs reads as invalid
};

// The order of the tests matters: a role property takes precedence over both the tab bar and the
// layer host descriptions. Returning null leaves the widget to Qt's other factories.
QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (auto* bar = qobject_cast<QTabBar*>(w); bar && !w->property(kRole).isValid()) return new TabBarAccessible(bar);
  const QVariant role = w->property(kRole);
  if (role.isValid()) return new KitAccessible(w, QAccessible::Role(role.toInt()));
  if (isLayerHost(w)) return new KitAccessible(w, QAccessible::Window);
  return nullptr;
}

void changed(QWidget* widget, QAccessible::State which) {
  // Skips the event when no assistive technology is listening. The properties are already written
  // by then, so a later query still finds the right state.
  if (!QAccessible::isActive()) return;
  QAccessibleStateChangeEvent event(widget, which);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

QString spokenText(QString text) {
  // These four code points are Unicode's directional isolates, invisible marks that steer the
  // layout of mixed-direction text and carry nothing to read aloud. The string is taken by value,
  // so the caller's text keeps them.
  text.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
  return text;
}

QWindow* PaintedPartAccessible::window() const { return _owner ? _owner->window()->windowHandle() : nullptr; }

QAccessibleInterface* PaintedPartAccessible::parent() const {
  return _owner ? QAccessible::queryAccessibleInterface(_owner.data()) : nullptr;
}

void* PaintedPartAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast must come before the conversion to void*: the action interface is one of several
  // bases and may lie at another address than the object itself.
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

void installAccessibility() {
  // A static local is initialised once, so repeated calls from the setters install the factory a
  // single time.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  installAccessibility();
  const bool first = !widget->property(kRole).isValid();
  // Written before the query below, so a description created by that query is already the kit's
  // and stays. One made earlier is of another type and is dropped. On later calls the property
  // alone is enough, since role() reads it live.
  widget->setProperty(kRole, int(role));
  if (!first) return;
  // Qt may have described the widget already (a button does while it is built): that description
  // is dropped, and the next question gets the kit's.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
      iface && !dynamic_cast<KitAccessible*>(iface))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void setAccessibleChecked(QWidget* widget, bool checked) {
  installAccessibility();
  // A property that was never set reads as false, so a first call with false announces nothing,
  // while a first call with true does.
  const bool was = widget->property(kChecked).toBool();
  widget->setProperty(kCheckable, true);
  // Stored before the announcement, so a client that asks for the state in response gets the new
  // value.
  widget->setProperty(kChecked, checked);
  if (was != checked) {
    QAccessible::State which;
    which.checked = true;
    changed(widget, which);
  }
}

// Touches this widget alone: moving a selection from one item to another takes a call with false
// for the old one and a call with true for the new one.
void setAccessibleSelected(QWidget* widget, bool selected) {
  installAccessibility();
  const bool was = widget->property(kSelected).toBool();
  widget->setProperty(kSelectable, true);
  widget->setProperty(kSelected, selected);
  if (was != selected) {
    QAccessible::State which;
    which.selected = true;
    changed(widget, which);
  }
}

}  // namespace ui
