// The app bar. Usage: see app_bar.h.

#include "ui/app_bar.h"

#include "ui/keyboard.h"

#include "ui/navigator.h"
#include "ui/overlay.h"
#include "ui/popup_menu.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>

namespace ui {

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      m_row(new QHBoxLayout(this)),
      m_actions(new QHBoxLayout),
      m_title(label(title, TextStyle::TitleLarge)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(64);
  m_row->setContentsMargins(16, 8, 8, 8);
  m_row->setSpacing(4);
  m_title->setTextInteractionFlags(Qt::NoTextInteraction);
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_row->addWidget(m_title, 1);
  m_actions->setSpacing(0);
  m_actions->setContentsMargins(0, 0, 0, 0);
  m_row->addLayout(m_actions);
}

void AppBar::setTitle(const QString& title) {
  if (m_title->text() != title) m_title->setText(title);
}

QString AppBar::title() const { return m_title->text(); }

void AppBar::setTitleWidget(QWidget* widget) {
  if (m_titleWidget) {
    m_row->removeWidget(m_titleWidget);
    m_titleWidget->deleteLater();
  }
  m_titleWidget = widget;
  m_title->setVisible(widget == nullptr);
  if (widget) {
    auto* holder = widget;
    m_row->insertWidget(m_row->indexOf(m_title), holder, 0, Qt::AlignVCenter);
    m_row->insertStretch(m_row->indexOf(m_title), 1);
  }
}

IconButton* AppBar::setLeading(Icon icon, const QString& tooltip) {
  if (!m_leading) {
    m_leading = new IconButton(icon, tooltip);
    m_leading->setIconColor(QColor());
    m_row->insertWidget(0, m_leading);
    m_row->setContentsMargins(4, 8, 8, 8);
    m_row->insertSpacing(1, 4);
  } else {
    m_leading->setIcon(icon);
    setPlainToolTip(m_leading, tooltip);
    m_leading->setAccessibleName(tooltip);
  }
  m_leading->show();
  return m_leading;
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
  if (!m_leading) return;
  m_row->removeItem(m_row->itemAt(1));
  m_row->removeWidget(m_leading);
  m_leading->deleteLater();
  m_leading = nullptr;
  m_row->setContentsMargins(16, 8, 8, 8);
}

IconButton* AppBar::addAction(Icon icon, const QString& tooltip) {
  auto* b = new IconButton(icon, tooltip);
  addWidget(b);
  return b;
}

void AppBar::addWidget(QWidget* widget) {
  // Actions go before the overflow button, which stays last.
  const int at = m_menuButton ? m_actions->indexOf(m_menuButton) : m_actions->count();
  m_actions->insertWidget(at, widget, 0, Qt::AlignVCenter);
}

void AppBar::clearActions() {
  while (QLayoutItem* item = m_actions->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  m_menuButton = nullptr;
  if (m_menu) {
    m_menu->deleteLater();
    m_menu = nullptr;
  }
}

void AppBar::setMenuTooltip(const QString& tooltip) {
  m_menuTooltip = tooltip;
  if (m_menuButton) {
    setPlainToolTip(m_menuButton, tooltip);
    m_menuButton->setAccessibleName(tooltip);
  }
}

void AppBar::addMenuEntry(Icon icon, const QString& text, const QString& value) {
  if (!m_menu) {
    m_menu = new QMenu(this);
    m_menuButton = new IconButton(Icon::MoreVert, m_menuTooltip);
    m_actions->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    connect(m_menuButton, &IconButton::clicked, this, [this] {
      if (!m_menu || !m_menuButton) return;
      // The entries open inside the window, where the keyboard and assistive technology reach them.
      popupMenu(m_menuButton, m_menu->actions());
    });
  }
  QAction* action = m_menu->addAction(ui::icon(icon, Theme::scheme().onSurfaceVariant(), 20), literalText(text));
  connect(action, &QAction::triggered, this, [this, value] { emit menuTriggered(value); });
}

void AppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::scheme().surface());
}

}  // namespace ui
