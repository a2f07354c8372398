// Keyboard use of the kit: Enter and Space activate the focused control, a ring shows where the
// focus is, the focus chain follows the layouts, and an "&" in a text stays a character.

#include "ui/kit.h"

#include "tests/support/screen_test.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Drives the kit's controls with synthetic keys and clicks and checks what gets activated, where
// the focus ring lies, how Tab moves and how "&" is shown. Each fixture test gets a fresh window,
// fills its column, calls showWindow and only then moves the focus, because a widget has the focus
// only in an active window. The ring is placed from the event loop, so its checks poll instead of
// reading the geometry at once. The last test does without the fixture and saves pictures of the
// ring for a person to look at.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Theme::install(ui::Theme::Mode::Light);
    window = std::make_unique<QWidget>();
    window->resize(460, 600);
    // Built with the window as parent, the layout is installed on it, and widgets added to it
    // become the window's children. That is why tests create them with a bare new and never delete
    // them.
    column = new QVBoxLayout(window.get());
    column->setContentsMargins(24, 24, 24, 24);
  }
  void showWindow() {
    window->show();
    window->activateWindow();
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Focus moved by the keyboard, as Tab does it.
  static void tabInto(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    // Moving the focus is not enough after a mouse press, which hides the ring until the next key;
    // this key press marks the keyboard as in use.
    QTest::keyClick(w, Qt::Key_F20);  // a key that no control takes
  }
  // Moves only the corner and keeps the size, so a control nested at any depth can be compared
  // with the ring's geometry.
  static QRect inWindow(QWidget* w, QRect r) { return QRect(w->mapTo(w->window(), r.topLeft()), r.size()); }
  std::unique_ptr<QWidget> window;
  QVBoxLayout* column = nullptr;
};

TEST_F(KeyboardTest, EnterAndSpaceActivateTheFocusedControl) {
  int iconClicks = 0, buttonClicks = 0, cardClicks = 0, rowsOpened = 0;
  auto* icon = new ui::IconButton(ui::Icon::Search, "Search");
  auto* filled = new ui::Button("Record", ui::Button::Variant::Filled);
  auto* box = new QCheckBox("Keep the audio");
  auto* card = new ui::Card;
  card->setClickable(true);
  card->setMinimumHeight(48);
  auto* list = new QListView;
  auto* model = new QStringListModel({"Budget review", "Weekly sync"}, list);
  list->setModel(model);
  // Row 1 instead of the first, so that the handler below can tell the current row from a default
  // of 0.
  list->setCurrentIndex(model->index(1));
  QObject::connect(icon, &QAbstractButton::clicked, [&] { ++iconClicks; });
  QObject::connect(filled, &QAbstractButton::clicked, [&] { ++buttonClicks; });
  QObject::connect(card, &ui::Card::clicked, [&] { ++cardClicks; });
  QObject::connect(list, &QListView::activated, [&](const QModelIndex& index) {
    EXPECT_EQ(index.row(), 1);
    ++rowsOpened;
  });
  // The list's type is spelled out because the pointers have different classes and would not
  // deduce to one.
  for (QWidget* w : std::initializer_list<QWidget*>{icon, filled, box, card, list}) column->addWidget(w);
  showWindow();

  struct Control {
    const char* kind;
    QWidget* widget;
    // A function, not a number, so that each call reads the present count; the check box has no
    // counter and reports its state.
    std::function<int()> activations;
  };
  const Control controls[] = {
      {"icon button", icon, [&] { return iconClicks; }},
      {"filled button", filled, [&] { return buttonClicks; }},
      {"check box", box, [&] { return box->isChecked() ? 1 : 0; }},
      {"card row", card, [&] { return cardClicks; }},
      {"list row", list, [&] { return rowsOpened; }},
  };
  // Return and Enter are two keys in Qt: Key_Enter is the one on the keypad, hence its modifier.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
  for (const Control& c : controls) {
    for (const auto& [key, modifiers] : keys) {
      SCOPED_TRACE(std::string(c.kind) + " " + QKeySequence(key).toString().toStdString());
      c.widget->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(c.widget->hasFocus());
      const int before = c.activations();
      QTest::keyClick(c.widget, key, modifiers);
      // A check box toggles: its count goes 0 -> 1 -> 0 -> 1.
      EXPECT_NE(c.activations(), before);
      // The check box is left out because its second key takes it from 1 to 0, which is a change
      // but not one more.
      if (c.widget != box) EXPECT_EQ(c.activations(), before + 1);
    }
  }

  // A disabled button takes no key, and Enter with a modifier is not a click.
  filled->setEnabled(false);
  icon->setFocus(Qt::TabFocusReason);
  QTest::keyClick(icon, Qt::Key_Return, Qt::ControlModifier);
  // The three clicks are those of the loop above, one for each key, so Ctrl+Return has added none.
  EXPECT_EQ(iconClicks, 3);
  filled->setEnabled(true);
}

TEST_F(KeyboardTest, FocusRingSurroundsTheFocusedControlWhileTheKeyboardIsUsed) {
  auto* filled = new ui::Button("Record", ui::Button::Variant::Filled);
  auto* icon = new ui::IconButton(ui::Icon::Search, "Search");
  auto* list = new QListView;
  auto* model = new QStringListModel({"Budget review", "Weekly sync", "Retro"}, list);
  list->setModel(model);
  list->setCurrentIndex(model->index(1));
  // A button half scrolled out of its view.
  auto* scroll = new QScrollArea;
  // The content's top margin takes 60 of these 80 pixels, so only about 20 are left for the button
  // and the view's edge cuts through it.
  scroll->setFixedHeight(80);
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 60, 0, 0);
  auto* deep = new ui::Button("Share", ui::Button::Variant::Outlined);
  contentColumn->addWidget(deep);
  // Makes the content taller than the view; with setWidgetResizable it would otherwise be fitted
  // to the view and nothing would be cut off.
  contentColumn->addSpacing(200);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  for (QWidget* w : std::initializer_list<QWidget*>{filled, icon, list, scroll}) column->addWidget(w);
  column->addStretch();
  showWindow();

  // An empty rectangle stands for both a missing and a hidden ring, so one isEmpty() check covers
  // the two.
  auto ringRect = [&] {
    QWidget* ring = ui::focusRingOf(window.get());
    return ring && ring->isVisible() ? ring->geometry() : QRect();
  };
  // A button: the ring lies around it, with a gap.
  tabInto(filled);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !ringRect().isEmpty(); }));
  EXPECT_TRUE(ui::focusRingVisible());
  const QRect button = inWindow(filled, filled->rect());
  // The ring must reach at least 2 pixels past each edge and be at most 12 wider in all: around a
  // button 100 wide it measures from 104 to 112.
  EXPECT_TRUE(ringRect().contains(button.adjusted(-2, -2, 2, 2)));
  EXPECT_LE(ringRect().width(), button.width() + 12);

  // It follows the focus to an icon button.
  tabInto(icon);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ringRect().contains(inWindow(icon, icon->rect())); }));

  // A list: the ring marks the current row, inside the list.
  tabInto(list);
  // visualRect() counts from the viewport, not from the list's frame, so the viewport is what gets
  // mapped.
  const QRect row = inWindow(list->viewport(), list->visualRect(model->index(1)));
  ASSERT_TRUE(qvtest::waitUntil([&] { return ringRect().intersects(row); }));
  // Allows the ring to pass the row's edges by one pixel.
  EXPECT_TRUE(row.contains(ringRect().adjusted(0, 1, 0, -1)) || row.adjusted(-1, -1, 1, 1).contains(ringRect()));
  // The focus stays on the list here, so the ring has to follow the current row alone. A hidden
  // ring cannot pass the next wait, since contains() is false for a null rectangle.
  list->setCurrentIndex(model->index(2));
  const QRect next = inWindow(list->viewport(), list->visualRect(model->index(2)));
  ASSERT_TRUE(qvtest::waitUntil([&] { return next.adjusted(-1, -1, 1, 1).contains(ringRect()); }));

  // Cut off where the scrolled view ends.
  tabInto(deep);
  const QRect viewport = inWindow(scroll->viewport(), scroll->viewport()->rect());
  // Waits until the ring has reached this button; before that, the check below would judge the
  // ring's earlier place.
  ASSERT_TRUE(qvtest::waitUntil([&] { return ringRect().intersects(inWindow(deep, deep->rect())); }));
  EXPECT_TRUE(viewport.contains(ringRect()));

  // A mouse press hides it; the next key shows it again.
  QTest::mouseClick(filled, Qt::LeftButton);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ringRect().isEmpty(); }));
  EXPECT_FALSE(ui::focusRingVisible());
  // This key moves no focus: any key press is enough to bring the ring back around the control
  // that has it.
  QTest::keyClick(filled, Qt::Key_F20);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ringRect().contains(inWindow(filled, filled->rect())); }));

  // A container that holds the focus only to hear keys gets no ring.
  auto* page = new QWidget;
  column->addWidget(page);
  // A child added to a window already on screen stays hidden until it is shown, and a hidden
  // widget would not get the focus at once.
  page->show();
  // setFocus() works even with a plain widget's default policy, which only keeps Tab and clicks
  // from focusing it.
  page->setFocus();
  ASSERT_TRUE(qvtest::waitUntil([&] { return ringRect().isEmpty(); }));

  // The ring is no part of the window's accessibility tree.
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window.get());
  ASSERT_NE(tree, nullptr);
  for (int i = 0; i < tree->childCount(); ++i)
    EXPECT_NE(tree->child(i)->object(), ui::focusRingOf(window.get())) << "child " << i;
}

TEST_F(KeyboardTest, AFieldWithoutAnOutlineGetsTheRing) {
  auto* outlined = new ui::TextField(QStringLiteral("E-mail"));
  auto* plain = new ui::TextField;
  plain->setBorderless(true);
  plain->setPlaceholder(QStringLiteral("Name this meeting"));
  column->addWidget(outlined);
  column->addWidget(plain);
  column->addStretch();
  showWindow();
  auto ringShown = [&] {
    QWidget* ring = ui::focusRingOf(window.get());
    return ring && ring->isVisible();
  };
  tabInto(outlined->lineEdit());
  QApplication::processEvents();  // the ring is placed from the event loop
  // Waiting cannot prove that something stays away, so the pending events are handled first and
  // the ring is then checked once.
  EXPECT_FALSE(ringShown()) << "an outlined field shows its focus itself";
  tabInto(plain->lineEdit());
  ASSERT_TRUE(qvtest::waitUntil(ringShown));
  EXPECT_TRUE(ui::focusRingOf(window.get())->geometry().contains(inWindow(plain->lineEdit(), plain->lineEdit()->rect())));
}

TEST_F(KeyboardTest, FocusChainFollowsTheLayoutsInBothDirections) {
  // Created in another order than they are laid out, as a screen adds app-bar actions later.
  auto* content = new ui::Button("Add someone", ui::Button::Variant::Tonal);
  auto* back = new ui::IconButton(ui::Icon::ArrowBack, "Back");
  auto* star = new ui::IconButton(ui::Icon::Star, "Bookmark");
  auto* tabs = new ui::Tabs;
  tabs->addTab(new QWidget, "Minutes");
  tabs->addTab(new QWidget, "Transcript");
  auto* edit = new ui::IconButton(ui::Icon::Edit, "Edit");
  auto* top = new QHBoxLayout;
  top->addWidget(back);
  top->addStretch();
  top->addWidget(star);
  top->addWidget(edit);
  column->addLayout(top);
  column->addWidget(tabs);
  column->addWidget(content);
  // The stop inside the tabs widget is its tab bar, so that is what the expected order names.
  QTabBar* bar = tabs->findChild<QTabBar*>();
  // One order serves both directions: right to left mirrors the places on screen, not the sequence
  // of stops.
  const QList<QWidget*> reading = {back, star, edit, bar, content};

  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    window->setLayoutDirection(direction);
    // Called again for the second direction, so it must also leave a chain that is already ordered
    // correct.
    ui::orderFocusByLayout(window.get());
    showWindow();
    back->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < reading.size(); ++i) {
      // The key goes to whichever widget has the focus, so after a wrong stop the walk goes on
      // from there.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), reading[i]) << "stop " << i;
    }
    if (direction == Qt::RightToLeft) {
      // Lays the column out now instead of at the next layout event, so the positions compared
      // below are the mirrored ones.
      column->activate();
      // Reading order on screen: from the right edge to the left.
      EXPECT_GT(back->mapTo(window.get(), QPoint()).x(), star->mapTo(window.get(), QPoint()).x());
    }
  }
}

TEST_F(KeyboardTest, AmpersandsInMenuAndTabTextsStayCharacters) {
  const QString people = QStringLiteral("People & emails");
  auto* bar = new ui::AppBar("Home");
  bar->addMenuEntry(ui::Icon::Person, people, 0);
  auto* tabs = new ui::Tabs;
  tabs->addTab(new QWidget, QStringLiteral("Notes & tasks"));
  // QCheckBox is Qt's own class and reads "&" as a shortcut mark, so the caller escapes the text;
  // the app bar and the tabs are given theirs raw.
  auto* box = new QCheckBox(ui::literalText(QStringLiteral("Decisions & next steps")));
  column->addWidget(bar);
  column->addWidget(tabs);
  column->addWidget(box);
  showWindow();

  // value(0) yields null for an empty menu, where indexing would be out of range.
  QAction* entry = bar->menu()->actions().value(0);
  ASSERT_NE(entry, nullptr);
  // A single "&" marks the next character as a shortcut and a doubled one stands for itself; an
  // empty result means no lone mark is left.
  EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty());
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(bar->menu());
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(menu->childCount(), 1);
  // The name must be the text as given, so the escaping may not reach a screen reader as "&&".
  EXPECT_EQ(menu->child(0)->text(QAccessible::Name), people);
  // What the menu draws: the "&" itself, no underlined letter.
  bar->menuButton()->click();
  auto* shown = qobject_cast<ui::PopupMenu*>(ui::Overlay::topmost(bar->window()));
  ASSERT_NE(shown, nullptr);
  ASSERT_FALSE(shown->entries().isEmpty());
  // Unlike the action's text, the popup entry holds the unescaped string.
  EXPECT_EQ(shown->entries()[0]->text(), people);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(shown->entries()[0])->text(QAccessible::Name), people);
  shown->dismiss();

  QTabBar* tabBar = tabs->findChild<QTabBar*>();
  QAccessibleInterface* tabTree = QAccessible::queryAccessibleInterface(tabBar);
  ASSERT_NE(tabTree, nullptr);
  EXPECT_EQ(tabTree->child(0)->text(QAccessible::Name), QStringLiteral("Notes & tasks"));
  EXPECT_TRUE(QKeySequence::mnemonic(tabBar->tabText(0)).isEmpty());

  EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), QStringLiteral("Decisions & next steps"));
  // A button derives its shortcut from its text, so a lone "&" would have left one here.
  EXPECT_TRUE(box->shortcut().isEmpty());
}

// The ring on a filled button, an icon button and a list row, in both themes, to look at.
TEST(FocusRingRendering, OnAFilledButtonAnIconButtonAndAListRow) {
  struct Variant {
    const char* name;
    bool dark;
    Qt::LayoutDirection direction;
  };
  for (const Variant& v : {Variant{"light", false, Qt::LeftToRight}, Variant{"dark", true, Qt::LeftToRight},
                           Variant{"rtl_light", false, Qt::RightToLeft}}) {
    const bool dark = v.dark;
    // Installed before the panels are built, so that they are created under the theme they are
    // drawn in.
    ui::Theme::install(dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
    QList<QImage> panels;
    for (int kind = 0; kind < 3; ++kind) {
      // Each control gets a window of its own, since only one widget at a time can have the focus;
      // the panel goes at the end of the pass and only its picture is kept.
      QWidget panel;
      panel.setAutoFillBackground(true);
      panel.setLayoutDirection(v.direction);
      auto* row = new QHBoxLayout(&panel);
      row->setContentsMargins(24, 16, 24, 16);
      QWidget* focused = nullptr;
      if (kind == 0) {
        auto* record = new ui::Button("Record meeting", ui::Button::Variant::Filled);
        record->setIcon(ui::Icon::Mic);
        auto* import = new ui::Button("Import", ui::Button::Variant::Outlined);
        row->addWidget(record);
        row->addWidget(import);
        row->addStretch();
        focused = record;
      } else if (kind == 1) {
        auto* bar = new ui::AppBar("Budget review");
        bar->setLeading(ui::Icon::ArrowBack, "Back");
        bar->addAction(ui::Icon::Star, "Bookmark");
        // The middle one of three actions, so the picture shows the ring with a neighbour on both
        // sides.
        focused = bar->addAction(ui::Icon::Edit, "Edit minutes");
        bar->addAction(ui::Icon::Share, "Share");
        row->addWidget(bar);
      } else {
        auto* list = new QListView;
        auto* model = new QStandardItemModel(list);
        for (const char* title : {"Budget review", "Weekly sync"}) {
          auto* item = new QStandardItem(title);
          // Only the height counts: a list view stretches its rows to its own width.
          item->setSizeHint(QSize(0, 48));  // rows as tall as the application's
          model->appendRow(item);
        }
        list->setModel(model);
        list->setCurrentIndex(model->index(1, 0));
        list->setFixedHeight(110);
        row->addWidget(list);
        focused = list;
      }
      // The list's 110 pixels and the two margins of 16 make 142.
      panel.resize(460, kind == 2 ? 142 : 96);
      panel.show();
      focused->setFocus(Qt::TabFocusReason);
      QTest::keyClick(focused, Qt::Key_F20);
      EXPECT_TRUE(qvtest::waitUntil([&] {
        QWidget* ring = ui::focusRingOf(&panel);
        return ring && ring->isVisible();
      }));
      // Twice the pixels at a ratio of 2: a panel of 460 by 96 becomes 920 by 192, still painted
      // in the panel's own coordinates.
      QImage image(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(2.0);
      panel.render(&image);
      panels.append(image);
    }
    // The sheet is not filled first, so its size has to match the stacked panels exactly (96 + 96
    // + 142 = 334 high); a gap would show uninitialised pixels.
    QImage sheet(QSize(460, 96 + 96 + 142) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2.0);
    QPainter p(&sheet);
    int y = 0;
    for (const QImage& panel : panels) {
      p.drawImage(QPointF(0, y), panel);
      // height() counts device pixels, so it is divided by the ratio: 192 / 2 = 96, which puts the
      // panels at 0, 96 and 192.
      y += int(panel.height() / panel.devicePixelRatio());
    }
    // Finishes the painting before the image is saved.
    p.end();
    const QString path = QDir(qvtest::outputDir()).filePath(QStringLiteral("ui_focus_ring_%1.png").arg(v.name));
    EXPECT_TRUE(sheet.save(path));
  }
  // The theme outlives this test, so the light one is put back after the dark variant for whatever
  // runs next.
  ui::Theme::install(ui::Theme::Mode::Light);
}

}  // namespace
