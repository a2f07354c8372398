#pragma once
// The app bar at the top of a page: an optional leading button, a title (plain text or any
// widget), action buttons and an overflow menu.
//
// Usage:
//   auto* bar = new ui::AppBar(l10n->recordingTitle());
//   connect(bar->setLeading(ui::Icon::Close, l10n->close()), &ui::IconButton::clicked, this, …);
//   connect(bar->addAction(ui::Icon::Search, l10n->searchEverything()), &ui::IconButton::clicked, …);
//   enum class HomeMenu { Teams, Settings };
//   bar->addMenuEntry(ui::Icon::Groups, l10n->menuTeams(), HomeMenu::Teams);
//   bar->addMenuEntry(ui::Icon::Settings, l10n->menuSettings(), HomeMenu::Settings);
//   bar->onMenuChosen<HomeMenu>(this, [this](HomeMenu entry) { … });
//   bar->setMenuTooltip(l10n->more());
//   bar->clearActions();        // in a refresh method, then add the actions of the new state
//   // or, to keep the keyboard on an action across refreshes: build them once, then
//   share->setVisible(loaded);  ui::AppBar::setMenuEntry(entry, icon, text);
//   bar->addWidget(ring);       // any widget among the actions (a progress ring in place of one)

#include <QAction>
#include <QMargins>
#include <QVariant>
#include <QWidget>

#include <type_traits>
#include <utility>

#include "ui/buttons.h"

class Page;

class QHBoxLayout;
class QLabel;
class QMenu;

namespace ui {

// An app bar's measures: its height, its row's margins (its start closer where a back button
// leads it), the room between its items and after the back button, and its menu's icons.
struct AppBarStyle {
  int height;
  QMargins margins;
  QMargins marginsBack;
  int spacing;
  int leadingGap;
  int menuIconSize;
};

namespace st {
inline constexpr AppBarStyle appBar{.height = 64,
                                    .margins = {16, 8, 8, 8},
                                    .marginsBack = {4, 8, 8, 8},
                                    .spacing = 4,
                                    .leadingGap = 4,
                                    .menuIconSize = 20};
}  // namespace st

class AppBar : public QWidget {
  Q_OBJECT
 public:
  explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  // Replaces the text title (the widget is owned by the bar).
  void setTitleWidget(QWidget* widget);
  IconButton* setLeading(Icon icon, const QString& tooltip);
  // A back arrow that closes `page` without a value, as Escape on the page does (one Escape per
  // page, however often it is called). `name` is the toolkit's "Back" (backButtonTooltip).
  IconButton* setBack(Page* page, const QString& name);
  void clearLeading();
  // The leading button (the back arrow), or null.
  IconButton* leading() const { return _leading; }
  IconButton* addAction(Icon icon, const QString& tooltip);
  void addWidget(QWidget* widget);
  // Removes every action, widget and menu entry added so far.
  void clearActions();
  // An overflow menu entry that answers `value`, of the screen's own type (usually an enum of the
  // menu's entries). The entry is returned for a page that keeps its bar and changes the entry.
  template <typename T>
  QAction* addMenuEntry(Icon icon, const QString& text, T value) {
    static_assert(!std::is_convertible_v<T, QString>, "an entry answers a typed value, not a text");
    QAction* entry = addMenuAction(icon, text);
    entry->setData(QVariant::fromValue(std::move(value)));
    return entry;
  }
  // Shows an entry made by addMenuEntry with another icon and text (its value stays).
  static void setMenuEntry(QAction* entry, Icon icon, const QString& text);
  // Calls `f` with the value of each chosen entry of type T, while `context` lives.
  template <typename T, typename F>
  QMetaObject::Connection onMenuChosen(const QObject* context, F f) {
    return connect(this, &AppBar::menuTriggered, context, [f = std::move(f)](QAction* entry) {
      const QVariant value = entry->data();
      if (value.metaType() == QMetaType::fromType<T>()) f(value.value<T>());
    });
  }
  void setMenuTooltip(const QString& tooltip);
  QMenu* menu() const { return _menu; }
  IconButton* menuButton() const { return _menuButton; }
  QSize sizeHint() const override { return {360, 64}; }

 signals:
  // An entry of the overflow menu was chosen; its value is read with onMenuChosen.
  void menuTriggered(QAction* entry);

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  QAction* addMenuAction(Icon icon, const QString& text);
  // The row's margins: closer at the start where a back button leads it, in the bar's direction.
  void setRowMargins();

  QHBoxLayout* _row;
  QHBoxLayout* _actions;
  IconButton* _leading = nullptr;
  QLabel* _title;
  QWidget* _titleWidget = nullptr;
  QMenu* _menu = nullptr;
  IconButton* _menuButton = nullptr;
  QString _menuTooltip;
};

}  // namespace ui
