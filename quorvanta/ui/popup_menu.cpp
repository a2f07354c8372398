// The popup menu. Usage: see popup_menu.h.

#include "ui/popup_menu.h"

#include "ui/accessibility.h"
#include "ui/icons.h"
#include "ui/metrics.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace m = ui::metrics;

namespace ui {

namespace {

// One entry of a popup menu: icon and text, highlighted under the pointer and with the focus.
class MenuEntry : public QAbstractButton {
  Q_OBJECT  // a class name of its own, so that the kit's accessibility gives it its role

 public:
  MenuEntry(const QIcon& icon, const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setIcon(icon);
    setText(text);
    setShortcut(QKeySequence());  // the text is shown as it is: an "&" in it marks no key
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleRole(this, QAccessible::MenuItem);
    setAccessibleName(text);
    setFont(ui::font(TextStyle::BodyLarge));
  }
  QSize sizeHint() const override {
    const PopupMenuStyle& dims = st::popupMenu;
    const QFontMetrics fm(font());
    return {dims.padding + dims.iconSize + dims.iconGap + fm.horizontalAdvance(text()) + dims.textEnd,
            dims.entryHeight};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const PopupMenuStyle& dims = st::popupMenu;
    QPainter p(this);
    const Scheme& scheme = Theme::scheme();
    // One highlight: the pointer moves the focus (enterEvent), so the focused entry is the one lit.
    if (hasFocus()) p.fillRect(rect(), withAlpha(scheme.onSurface(), st::states.over(isDown())));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect iconBox(rtl ? width() - dims.padding - dims.iconSize : dims.padding, (height() - dims.iconSize) / 2,
                        dims.iconSize, dims.iconSize);
    if (isChecked())
      ui::icon(Icon::Check, scheme.primary(), dims.iconSize).paint(&p, iconBox);
    else if (!icon().isNull())
      icon().paint(&p, iconBox);
    const int textStart = dims.padding + dims.iconSize + dims.iconGap;
    const QRect textBox = rect().adjusted(rtl ? dims.textEnd : textStart, 0, rtl ? -textStart : -dims.textEnd, 0);
    p.setPen(isEnabled() ? scheme.onSurface() : st::states.disabledContentOf(scheme));
    // Plain text: an "&" in the entry is shown, not taken as a mnemonic.
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(e);
  }
  void enterEvent(QEnterEvent* e) override {
    setFocus(Qt::MouseFocusReason);  // the pointer and the keyboard move one highlight
    QAbstractButton::enterEvent(e);
  }
};

}  // namespace

namespace {

// An action's text as a menu shows it: "&&" is one "&", a single "&" only marks a mnemonic.
QString shownActionText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) shown.append(QLatin1Char('&'));
      else continue;
      ++i;
      continue;
    }
    shown.append(text[i]);
  }
  return shown;
}

}  // namespace

PopupMenu::PopupMenu(QWidget* anchor, const QList<QAction*>& actions, const QRect& area)
    : Overlay(anchor), _anchor(anchor), _area(area) {
  _scrimTarget = 0;
  setAccessibleRole(this, QAccessible::PopupMenu);
  setAccessibleName(anchor->accessibleName());
  styleSurface(ColorRole::SurfaceContainer, st::popupMenu.radius, /*topOnly=*/false, /*outlined=*/true);
  auto* column = new QVBoxLayout(_surface);
  column->setContentsMargins(m::symmetric(m::none, st::popupMenu.paddingV));
  column->setSpacing(m::none);
  for (QAction* action : actions) {
    if (action->isSeparator() || !action->isVisible()) continue;
    auto* entry = new MenuEntry(action->icon(), shownActionText(action->text()));
    entry->setEnabled(action->isEnabled());
    entry->setCheckable(action->isCheckable());
    entry->setChecked(action->isChecked());
    QPointer<QAction> guarded = action;
    connect(entry, &QAbstractButton::clicked, this, [this, guarded] {
      dismiss();
      // After the menu has let go of the focus: the action may open a page or another layer.
      QMetaObject::invokeMethod(
          qApp, [guarded] { if (guarded) guarded->trigger(); }, Qt::QueuedConnection);
    });
    column->addWidget(entry);
    _entries.append(entry);
  }
  // The keyboard starts on the entry checked now (the order in use), else on the first it can take.
  QAbstractButton* start = nullptr;
  for (QAbstractButton* entry : _entries)
    if (entry->isEnabled() && (!start || (entry->isChecked() && !start->isChecked()))) start = entry;
  if (start) setInitialFocus(start);
}

void PopupMenu::place() {
  const int edge = st::popupMenu.windowMargin;
  QWidget* surface = _surface;
  const QSize hint = surface->layout()->totalSizeHint();
  const int w = std::min(std::max(hint.width(), st::popupMenu.minWidth), std::max(width() - 2 * edge, 0));
  const int h = std::min(hint.height(), std::max(height() - 2 * edge, 0));
  QPoint at(edge, edge);
  if (_anchor) {
    const QRect area = _area.isEmpty() ? _anchor->rect() : _area;
    const QRect anchor(mapFrom(window(), _anchor->mapTo(window(), area.topLeft())), area.size());
    const bool rtl = _anchor->layoutDirection() == Qt::RightToLeft;
    at = QPoint(rtl ? anchor.left() : anchor.right() + 1 - w, anchor.bottom() + 1);
    if (at.y() + h > height() - edge) at.setY(std::max(edge, anchor.top() - h));
  }
  at.setX(std::clamp(at.x(), edge, std::max(edge, width() - edge - w)));
  surface->setGeometry(QRect(at, QSize(w, h)));
}

void PopupMenu::keyPressEvent(QKeyEvent* e) {
  QList<QAbstractButton*> enabled;
  for (QAbstractButton* entry : _entries)
    if (entry->isEnabled()) enabled.append(entry);
  if (enabled.isEmpty()) {
    Overlay::keyPressEvent(e);
    return;
  }
  const int at = int(enabled.indexOf(qobject_cast<QAbstractButton*>(QApplication::focusWidget())));
  const int n = int(enabled.size());
  int target = -1;
  switch (e->key()) {
    case Qt::Key_Down: target = at < 0 ? 0 : (at + 1) % n; break;
    case Qt::Key_Up: target = at < 0 ? n - 1 : (at + n - 1) % n; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = n - 1; break;
    default: Overlay::keyPressEvent(e); return;
  }
  enabled[target]->setFocus(Qt::TabFocusReason);
}

PopupMenu* popupMenu(QWidget* anchor, const QList<QAction*>& actions, const QRect& area) {
  auto* menu = new PopupMenu(anchor, actions, area);
  menu->open();
  return menu;
}

}  // namespace ui

#include "popup_menu.moc"
