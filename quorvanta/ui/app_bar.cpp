// The app bar. Usage: see app_bar.h.

#include "ui/app_bar.h"

#include "ui/keyboard.h"

#include "ui/metrics.h"
#include "ui/navigator.h"
#include "ui/overlay.h"
#include "ui/popup_menu.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>

namespace m = ui::metrics;

namespace ui {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      _row(new QHBoxLayout(this)),
      _actions(new QHBoxLayout),
      _title(label(title, TextStyle::TitleLarge)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(st::appBar.height);
  setRowMargins();
  _row->setSpacing(st::appBar.spacing);
  _title->setTextInteractionFlags(Qt::NoTextInteraction);
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _row->addWidget(_title, 1);
  _actions->setSpacing(m::none);
  _actions->setContentsMargins(m::noMargins);
  _row->addLayout(_actions);
}

void AppBar::setRowMargins() {
  _row->setContentsMargins(m::forDirection(_leading ? st::appBar.marginsBack : st::appBar.margins, layoutDirection()));
}

void AppBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) setRowMargins();
  QWidget::changeEvent(event);
}

void AppBar::setTitle(const QString& title) {
  if (_title->text() != title) _title->setText(title);
}

QString AppBar::title() const { return _title->text(); }

void AppBar::setTitleWidget(QWidget* widget) {
  if (_titleWidget) {
    _row->removeWidget(_titleWidget);
    _titleWidget->deleteLater();
  }
  _titleWidget = widget;
  _title->setVisible(widget == nullptr);
  if (widget) {
    auto* holder = widget;
    _row->insertWidget(_row->indexOf(_title), holder, 0, Qt::AlignVCenter);
    _row->insertStretch(_row->indexOf(_title), 1);
  }
}

IconButton* AppBar::setLeading(Icon icon, const QString& tooltip) {
  if (!_leading) {
    _leading = new IconButton(icon, tooltip);
    _leading->setIconColor(QColor());
    _row->insertWidget(0, _leading);
    setRowMargins();
    _row->insertSpacing(1, st::appBar.leadingGap);
  } else {
    _leading->setIcon(icon);
    setPlainToolTip(_leading, tooltip);
    _leading->setAccessibleName(tooltip);
  }
  _leading->show();
  return _leading;
}

IconButton* AppBar::setBack(Page* page, const QString& name) {
  IconButton* back = setLeading(Icon::ArrowBack, name);
  back->disconnect(page);
  connect(back, &QAbstractButton::clicked, page, [page] { page->finish(); });
  // One Escape per page, however many bars it has (two Escape shortcuts of one page are
  // ambiguous and Qt would fire neither). A layer open over the page takes Escape first.
  const QString shortcutName = QStringLiteral("qvBackShortcut");
  if (!page->findChild<QShortcut*>(shortcutName, Qt::FindDirectChildrenOnly)) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setObjectName(shortcutName);
    connect(escape, &QShortcut::activated, page, [page] {
      if (Overlay* top = Overlay::topmost(page->window())) {
        if (top->isDismissible()) top->dismiss();
        return;
      }
      page->finish();
    });
  }
  return back;
}

void AppBar::clearLeading() {
  if (!_leading) return;
  _row->removeItem(_row->itemAt(1));
  _row->removeWidget(_leading);
  _leading->deleteLater();
  _leading = nullptr;
  setRowMargins();
}

IconButton* AppBar::addAction(Icon icon, const QString& tooltip) {
  auto* b = new IconButton(icon, tooltip);
  addWidget(b);
  return b;
}

void AppBar::addWidget(QWidget* widget) {
  // Actions go before the overflow button, which stays last.
  const int at = _menuButton ? _actions->indexOf(_menuButton) : _actions->count();
  _actions->insertWidget(at, widget, 0, Qt::AlignVCenter);
}

void AppBar::clearActions() {
  while (QLayoutItem* item = _actions->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  _menuButton = nullptr;
  if (_menu) {
    _menu->deleteLater();
    _menu = nullptr;
  }
}

void AppBar::setMenuTooltip(const QString& tooltip) {
  _menuTooltip = tooltip;
  if (_menuButton) {
    setPlainToolTip(_menuButton, tooltip);
    _menuButton->setAccessibleName(tooltip);
  }
}

QAction* AppBar::addMenuAction(Icon icon, const QString& text) {
  if (!_menu) {
    _menu = new QMenu(this);
    _menuButton = new IconButton(Icon::MoreVert, _menuTooltip);
    _actions->addWidget(_menuButton, 0, Qt::AlignVCenter);
    connect(_menuButton, &IconButton::clicked, this, [this] {
      if (!_menu || !_menuButton) return;
      // The entries open inside the window, where the keyboard and assistive technology reach them.
      popupMenu(_menuButton, _menu->actions());
    });
  }
  QAction* action =
      _menu->addAction(ui::icon(icon, Theme::scheme().onSurfaceVariant(), st::appBar.menuIconSize), literalText(text));
  connect(action, &QAction::triggered, this, [this, action] { emit menuTriggered(action); });
  return action;
}

void AppBar::setMenuEntry(QAction* entry, Icon icon, const QString& text) {
  entry->setIcon(ui::icon(icon, Theme::scheme().onSurfaceVariant(), 20));
  entry->setText(literalText(text));
}

void AppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::scheme().surface());
}

}  // namespace ui
