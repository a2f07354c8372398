// The kit with the keyboard alone and through the accessibility tree: Escape closes the layer on top
// or goes back (once per page), Tab stays inside an open layer and the focus comes back when it
// closes, the page behind a layer is left out of the tree, and the app bar's menu, rows and layers
// have their roles, names and states.

#include "ui/kit.h"

#include "ui/accessibility.h"
#include "ui/interactive_list_view.h"
#include "ui/navigator.h"

#include "l10n/l10n.h"

#include "tests/support/screen_test.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Pushes `page` and sets `closed` once the page has closed.
QCoro::Task<> pushAndWatch(Navigator* navigator, Page* page, std::shared_ptr<bool> closed) {
  co_await navigator->push(page);
  *closed = true;
}

// The accessible children of a widget, as assistive technology lists them.
QList<QAccessibleInterface*> childrenOf(QWidget* widget) {
  QList<QAccessibleInterface*> children;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  for (int i = 0; i < iface->childCount(); ++i) children << iface->child(i);
  return children;
}

// Every accessible node under `root`, parents first.
QList<QAccessibleInterface*> treeOf(QAccessibleInterface* root) {
  QList<QAccessibleInterface*> nodes;
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    if (!child) continue;
    nodes << child << treeOf(child);
  }
  return nodes;
}

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Theme::install(ui::Theme::Mode::Light);
    window = std::make_unique<QWidget>();
    window->resize(460, 800);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    navigator = new Navigator;
    column->addWidget(navigator);
    navigator->setRoot(new QWidget);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // A page with two app bars, as a screen with a loading and a loaded view has.
  Page* pushPageWithTwoBars(std::shared_ptr<bool> closed) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    for (int i = 0; i < 2; ++i) {
      auto* bar = new ui::AppBar(QStringLiteral("Bar %1").arg(i));
      bar->setBack(page, QStringLiteral("Back"));
      column->addWidget(bar);
    }
    auto* share = new ui::Button(QStringLiteral("Share"));
    share->setObjectName(QStringLiteral("share"));
    column->addWidget(share);
    pushAndWatch(navigator, page, std::move(closed));
    return page;
  }

  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
};

TEST_F(AccessTest, EscapeClosesTheLayerOnTopElseGoesBackOnce) {
  auto closed = std::make_shared<bool>(false);
  Page* page = pushPageWithTwoBars(closed);
  auto* share = page->findChild<ui::Button*>(QStringLiteral("share"));
  share->setFocus(Qt::TabFocusReason);

  // A sheet without a button of its own to close it.
  auto* sheet = new ui::BottomSheet(share);
  auto* content = new ui::SheetScaffold(QStringLiteral("Ask"));
  auto* question = new QLineEdit;
  auto* first = new ui::Button(QStringLiteral("First"));
  auto* second = new ui::Button(QStringLiteral("Second"));
  content->addWidget(question);
  content->addWidget(first);
  content->addWidget(second);
  sheet->setContent(content);
  sheet->setInitialFocus(question);
  QPointer<ui::BottomSheet> guard = sheet;
  sheet->open();
  ASSERT_EQ(QApplication::focusWidget(), question);

  // Tab goes round the sheet and never reaches the page behind it.
  QList<QWidget*> visited;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget();
  }
  EXPECT_EQ(visited, (QList<QWidget*>{first, second, question, first}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), question);

  // Escape in the sheet's text field closes the sheet, not the page; the focus is back on Share.
  QTest::keyClick(question, Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return guard.isNull(); }));
  EXPECT_EQ(navigator->depth(), 2);
  EXPECT_FALSE(*closed);
  EXPECT_EQ(QApplication::focusWidget(), share);

  // Then Escape goes back, although the page has two back arrows.
  QTest::keyClick(share, Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return *closed; }));
  EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(AccessTest, TheTreeShowsOnlyTheOpenLayerWithItsRoleAndName) {
  auto closed = std::make_shared<bool>(false);
  Page* page = pushPageWithTwoBars(closed);
  ASSERT_EQ(childrenOf(window.get()).size(), 1);
  EXPECT_EQ(childrenOf(window.get())[0]->object(), navigator);

  auto* dialog = new ui::Dialog(page);
  dialog->setTitle(QStringLiteral("Delete the recording?"));
  dialog->addCancelButton(QStringLiteral("Cancel"));
  QPointer<ui::Dialog> guard = dialog;
  dialog->open();
  const QList<QAccessibleInterface*> shown = childrenOf(window.get());
  ASSERT_EQ(shown.size(), 1) << "the page behind the dialog is left out";
  EXPECT_EQ(shown[0]->object(), dialog);
  EXPECT_EQ(shown[0]->role(), QAccessible::Dialog);
  EXPECT_EQ(shown[0]->text(QAccessible::Name), QStringLiteral("Delete the recording?"));
  EXPECT_TRUE(shown[0]->state().modal);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.get())->indexOfChild(shown[0]), 0);

  dialog->dismiss();
  EXPECT_EQ(childrenOf(window.get()).size(), 1);
  EXPECT_EQ(childrenOf(window.get())[0]->object(), navigator) << "back in the tree as the dialog closes";
  ASSERT_TRUE(qvtest::waitUntil([&] { return guard.isNull(); }));
}

TEST_F(AccessTest, TheAppBarMenuOpensInTheWindowAndWorksWithTheKeyboard) {
  auto* page = new Page;
  auto* column = new QVBoxLayout(page);
  enum class Entry { Teams, Statistics, Settings };
  auto* bar = new ui::AppBar(QStringLiteral("Home"));
  bar->setMenuTooltip(QStringLiteral("More"));
  bar->addMenuEntry(ui::Icon::Groups, QStringLiteral("Teams"), Entry::Teams);
  bar->addMenuEntry(ui::Icon::Settings, QStringLiteral("Statistics & trends"), Entry::Statistics);
  bar->addMenuEntry(ui::Icon::Settings, QStringLiteral("Settings"), Entry::Settings);
  column->addWidget(bar);
  column->addStretch();
  navigator->setRoot(page);
  QList<Entry> chosen;
  bar->onMenuChosen<Entry>(bar, [&](Entry entry) { chosen << entry; });
  ui::IconButton* more = bar->menuButton();

  for (const bool byKeyboard : {false, true}) {
    SCOPED_TRACE(byKeyboard ? "keyboard" : "pointer");
    more->setFocus(Qt::TabFocusReason);
    more->click();
    auto* menu = qobject_cast<ui::PopupMenu*>(ui::Overlay::topmost(window.get()));
    ASSERT_NE(menu, nullptr);
    const QList<QAccessibleInterface*> shown = childrenOf(window.get());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->role(), QAccessible::PopupMenu);
    EXPECT_EQ(shown[0]->text(QAccessible::Name), QStringLiteral("More"));
    QStringList items;
    for (QAccessibleInterface* node : treeOf(shown[0]))
      if (node->role() == QAccessible::MenuItem) {
        items << node->text(QAccessible::Name);
        EXPECT_TRUE(node->state().focusable);
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
      }
    EXPECT_EQ(items, (QStringList{"Teams", "Statistics & trends", "Settings"})) << "an \"&\" stays text";
    EXPECT_EQ(QApplication::focusWidget(), menu->entries()[0]);

    QPointer<ui::PopupMenu> guard = menu;
    if (byKeyboard) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // round to the last entry
      EXPECT_EQ(QApplication::focusWidget(), menu->entries()[2]);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
      // Through assistive technology's press action.
      QAccessible::queryAccessibleInterface(menu->entries()[2])
          ->actionInterface()
          ->doAction(QAccessibleActionInterface::pressAction());
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return chosen.count() == (byKeyboard ? 2 : 1); }));
    EXPECT_EQ(chosen.last(), Entry::Settings);
    ASSERT_TRUE(qvtest::waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(QApplication::focusWidget(), more);
  }

  // Escape closes the menu without a choice and gives the focus back to its button.
  more->click();
  QPointer<ui::Overlay> menu = ui::Overlay::topmost(window.get());
  ASSERT_FALSE(menu.isNull());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return menu.isNull(); }));
  EXPECT_EQ(chosen.count(), 2);
  EXPECT_EQ(QApplication::focusWidget(), more);
}

TEST_F(AccessTest, RowsAndMarksTellTheirRoleNameAndState) {
  auto* row = new ui::Card;
  row->contentLayout()->addWidget(ui::label(QStringLiteral("Budget review")));
  row->contentLayout()->addWidget(ui::label(QStringLiteral("Today, 10:00")));
  auto* mark = new QWidget;
  mark->setFocusPolicy(Qt::StrongFocus);
  mark->setAccessibleName(QStringLiteral("Done"));
  ui::setAccessibleRole(mark, QAccessible::CheckBox);
  ui::setAccessibleChecked(mark, false);
  auto* column = new QVBoxLayout(navigator->widget(0));
  column->addWidget(row);
  column->addWidget(mark);
  QSignalSpy opened(row, &ui::Card::clicked);

  QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(row);
  EXPECT_EQ(plain->role(), QAccessible::Grouping);
  EXPECT_FALSE(plain->state().focusable);
  row->setClickable(true);
  QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row);
  EXPECT_EQ(item->role(), QAccessible::ListItem);
  EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Budget review, Today, 10:00"));
  EXPECT_TRUE(item->state().focusable);
  item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opened.count(), 1);

  // Qt's own controls keep their own description, also when it was asked for while the control was
  // being built without a parent (then a window in name only).
  auto* slider = new QSlider(Qt::Horizontal);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(slider)->role(), QAccessible::Slider);
  column->addWidget(slider);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(slider)->role(), QAccessible::Slider);
  EXPECT_NE(QAccessible::queryAccessibleInterface(slider)->valueInterface(), nullptr);
  // A read-only region that scrolls with the keys is read as a document, not as a filler.
  auto* text = new QScrollArea;
  column->addWidget(text);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(text)->role(), QAccessible::Client);
  ui::setAccessibleRole(text, QAccessible::Document);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(text)->role(), QAccessible::Document);

  QAccessibleInterface* check = QAccessible::queryAccessibleInterface(mark);
  EXPECT_EQ(check->role(), QAccessible::CheckBox);
  EXPECT_TRUE(check->state().checkable);
  EXPECT_FALSE(check->state().checked);
  ui::setAccessibleChecked(mark, true);
  EXPECT_TRUE(check->state().checked);
}

// A message is a notification named by its text, which a screen reader says as it appears (the
// announcement itself reaches only an active accessibility bridge: the walk hears it).
TEST_F(AccessTest, MessagesAreSaidAsTheyAppear) {
  auto* page = navigator->widget(0);
  ui::MessageBar* bar = ui::showMessage(page, QStringLiteral("Saved to Documents"), QStringLiteral("Undo"), [] {});
  ASSERT_NE(bar, nullptr);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
  EXPECT_EQ(iface->role(), QAccessible::Notification);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Saved to Documents"));
  // Its action is a button of its own inside it.
  bool undo = false;
  for (QAccessibleInterface* node : treeOf(iface))
    undo = undo || (node->role() == QAccessible::Button && node->text(QAccessible::Name) == QStringLiteral("Undo"));
  EXPECT_TRUE(undo);
  bar->dismiss();
}

TEST_F(AccessTest, TheChosenTabAndChipReadAsSelectedAndCheckedAndTheFocusStaysOnARebuiltChip) {
  auto* column = new QVBoxLayout(navigator->widget(0));
  auto* tabs = new ui::Tabs;
  tabs->addTab(new QWidget, QStringLiteral("Minutes"));
  tabs->addTab(new QWidget, QStringLiteral("Q&A"));
  column->addWidget(tabs);
  auto* chips = new ui::ChipRow<QString>(ui::ChipRowBase::Mode::Choice);
  const auto fill = [chips] {
    chips->clear();
    for (const char* owner : {"All", "Ana", "Bo"}) chips->addChip(QString::fromLatin1(owner), QString::fromLatin1(owner));
  };
  fill();
  column->addWidget(chips);
  QApplication::processEvents();

  // The tabs: a tab list whose current tab is selected, named as shown ("&" stays a character).
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->bar());
  ASSERT_EQ(bar->role(), QAccessible::PageTabList);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Minutes")) << "named by its chosen tab";
  ASSERT_EQ(bar->childCount(), 2);
  EXPECT_EQ(bar->child(1)->role(), QAccessible::PageTab);
  EXPECT_EQ(bar->child(1)->text(QAccessible::Name), QStringLiteral("Q&A"));
  EXPECT_TRUE(bar->child(0)->state().selected);
  EXPECT_FALSE(bar->child(1)->state().selected);
  bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_TRUE(bar->child(1)->state().selected);
  EXPECT_FALSE(bar->child(0)->state().selected);
  tabs->bar()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(bar->child(1)->state().focused);
  EXPECT_EQ(bar->focusChild(), bar->child(1));

  // The chips of a choice row: radio buttons, the chosen one checked.
  chips->setSelectedValue(QStringLiteral("All"));
  for (ui::Chip* chip : chips->chips()) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(chip);
    EXPECT_EQ(iface->role(), QAccessible::RadioButton) << chip->text().toStdString();
    EXPECT_EQ(iface->state().checked, chip->text() == QStringLiteral("All")) << chip->text().toStdString();
  }
  // Choosing one with the keyboard rebuilds the row (as a screen's refresh does): the keyboard stays
  // on the chip of the same value.
  chips->chips()[1]->setFocus(Qt::TabFocusReason);
  chips->onChosen(chips, [chips, fill](const QString& value) {
    fill();
    chips->setSelectedValue(value);
  });
  QTest::keyClick(chips->chips()[1], Qt::Key_Space);
  ASSERT_EQ(chips->selectedValue(), std::optional<QString>(QStringLiteral("Ana")));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), chips->chips()[1]);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(chips->chips()[1])->state().checked);
}

// A list whose rows carry a control drawn inside them (as a transcript's time chip).
class ChipRowsList : public ui::InteractiveListView {
 public:
  QStringList pressed;
  int entered = 0;

 protected:
  void enterRow(const QModelIndex&) override { ++entered; }
  QList<RowControl> rowControls(const QModelIndex& index) const override {
    const QRect row = visualRect(index);
    return {{QRect(row.left() + 8, row.top() + 4, 60, 20), QStringLiteral("Play from %1").arg(index.row()), -1}};
  }
  void pressRowControl(const QModelIndex& index, int control) override {
    pressed << QStringLiteral("%1/%2").arg(index.row()).arg(control);
  }
};

TEST_F(AccessTest, TabReachesTheControlDrawnInTheCurrentRow) {
  auto* column = new QVBoxLayout(navigator->widget(0));
  auto* before = new ui::Button(QStringLiteral("Before"));
  auto* list = new ChipRowsList;
  auto* model = new QStringListModel({"First", "Second"}, list);
  list->setModel(model);
  auto* after = new ui::Button(QStringLiteral("After"));
  column->addWidget(before);
  column->addWidget(list);
  column->addWidget(after);
  QApplication::processEvents();
  list->setCurrentIndex(model->index(1));
  before->setFocus(Qt::TabFocusReason);

  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_FALSE(list->focusedRowControl());
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list) << "the row's control comes before the list is left";
  const auto control = list->focusedRowControl();
  ASSERT_TRUE(control);
  EXPECT_EQ(control->name, QStringLiteral("Play from 1"));
  // The ring goes round the control.
  const QRect chip(list->viewport()->mapTo(window.get(), control->rect.topLeft()), control->rect.size());
  ASSERT_TRUE(qvtest::waitUntil([&] {
    QWidget* ring = ui::focusRingOf(window.get());
    return ring && ring->isVisible() && ring->geometry().contains(chip) && ring->geometry().height() < chip.height() + 12;
  }));
  // Enter and Space press it, not the row.
  QTest::keyClick(list, Qt::Key_Return);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->pressed, (QStringList{"1/0", "1/0"}));
  EXPECT_EQ(list->entered, 0);
  // Shift+Tab goes back to the row, Tab twice leaves the list.
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_FALSE(list->focusedRowControl());
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(list->entered, 1);
  QTest::keyClick(list, Qt::Key_Tab);
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  // Shift+Tab from after the list lands on the control again; another row starts on the row.
  QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), list);
  ASSERT_TRUE(list->focusedRowControl());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_FALSE(list->focusedRowControl());
}

TEST_F(AccessTest, BackFromAPageTheFocusReturnsToTheControlThatOpenedIt) {
  auto* column = new QVBoxLayout(navigator->widget(0));
  auto* search = new ui::IconButton(ui::Icon::Search, QStringLiteral("Search"));
  auto* open = new ui::Button(QStringLiteral("Budget review"));
  column->addWidget(search);
  column->addWidget(open);
  QApplication::processEvents();
  open->setFocus(Qt::TabFocusReason);
  auto closed = std::make_shared<bool>(false);
  Page* page = pushPageWithTwoBars(closed);
  page->findChild<ui::Button*>(QStringLiteral("share"))->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return *closed; }));
  EXPECT_EQ(QApplication::focusWidget(), open);
}

TEST_F(AccessTest, AFailedLoadOffersARetryButtonUnderItsText) {
  auto* content = new QWidget;
  auto* inner = new QVBoxLayout(content);
  auto* error = ui::label(QStringLiteral("Could not load tasks. Pull to retry."));
  inner->addSpacing(120);
  inner->addWidget(error);
  inner->addStretch();
  int refreshes = 0;
  ui::RefreshArea* area = ui::scrolledRefreshArea(content, [&refreshes]() -> QCoro::Task<> {
    ++refreshes;
    co_return;
  });
  (new QVBoxLayout(navigator->widget(0)))->addWidget(area);
  QApplication::processEvents();
  EXPECT_EQ(area->retryButton(), nullptr);
  area->offerRetry(QStringLiteral("Retry"), error);
  QAbstractButton* retry = area->retryButton();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(retry)->text(QAccessible::Name), QStringLiteral("Retry"));
  const QRect text(error->mapTo(area, QPoint()), error->size());
  const auto button = [&] { return QRect(retry->mapTo(area, QPoint()), retry->size()); };
  ASSERT_TRUE(qvtest::waitUntil([&] { return button().top() > text.bottom(); }));
  EXPECT_LT(button().top() - text.bottom(), 40) << "just under the error's text";
  EXPECT_NEAR(button().center().x(), text.center().x(), 2);
  retry->setFocus(Qt::TabFocusReason);
  QTest::keyClick(retry, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return refreshes == 1; }));
  area->offerRetry({});
  EXPECT_EQ(area->retryButton(), nullptr);
}

// The app bar's menu open with the keyboard's focus on its first entry, as home shows it: light and
// dark, in Arabic (mirrored) and in a wide window.
TEST(AccessRender, TheMenuOverThePage) {
  const struct {
    const char* name;
    bool dark;
    const char* language;
    QSize size;
  } cases[] = {{"light", false, "en", {460, 900}},
               {"dark", true, "en", {460, 900}},
               {"rtl", false, "ar", {460, 900}},
               {"wide", false, "en", {1280, 800}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Theme::install(c.dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
    const auto texts = l10nForPreferredLocales(parseLocaleList({QString::fromLatin1(c.language)}));
    QWidget window;
    window.setLayoutDirection(QString::fromLatin1(c.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    window.resize(c.size);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new ui::AppBar(QStringLiteral("Quorvanta"));
    bar->addAction(ui::Icon::Search, texts->searchEverything());
    bar->setMenuTooltip(texts->more());
    bar->addMenuEntry(ui::Icon::Groups, texts->menuTeams(), 0);
    bar->addMenuEntry(ui::Icon::Person, texts->menuPeople(), 1);
    bar->addMenuEntry(ui::Icon::Info, texts->menuStats(), 2);
    bar->addMenuEntry(ui::Icon::Settings, texts->menuSettings(), 3);
    column->addWidget(bar);
    auto* row = new ui::Card;
    row->setClickable(true);
    row->contentLayout()->addWidget(ui::label(QStringLiteral("Budget review")));
    column->addWidget(row);
    column->addStretch();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar->menuButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar->menuButton(), Qt::Key_Space);
    auto* menu = qobject_cast<ui::PopupMenu*>(ui::Overlay::topmost(&window));
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the highlight moves with the keys
    ASSERT_EQ(QApplication::focusWidget(), menu->entries()[1]);
    const QRect surface = menu->surface()->geometry();
    const QRect button(bar->menuButton()->mapTo(&window, QPoint()), bar->menuButton()->size());
    EXPECT_TRUE(window.rect().contains(surface));
    EXPECT_GE(surface.top(), button.bottom()) << "under its button";
    const QString path = qvtest::renderToPng(&window, QStringLiteral("ui_menu_%1").arg(QLatin1String(c.name)), c.size);
    EXPECT_GT(QFileInfo(path).size(), 5000);
    menu->dismiss();
  }
  ui::Theme::install(ui::Theme::Mode::Light);
}

}  // namespace
