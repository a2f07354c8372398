// The kit's row list view: every row reached by pointer and keyboard, the screen reader's view of
// the rows, and the keyboard's current row across rebuilds.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/screen_test.h"
#include "ui/row_list_view.h"
#include "ui/theme.h"

namespace {

ui::ListRow item(const QString& key, bool enabled = true) {
  ui::ListRow row;
  row.key = key;
  row.title = key + " title";
  row.enabled = enabled;
  return row;
}

QList<ui::ListRow> sample() {
  ui::ListRow header;
  header.kind = ui::ListRow::Kind::Header;
  header.title = "SECTION";
  ui::ListRow todo = item("todo");
  todo.subtitle = "due \u2068today\u2069";  // an inserted value, isolated on screen
  todo.leading = ui::ListRow::Leading::Check;
  todo.checkAction = "toggle";
  todo.actions << ui::RowAction{ui::Icon::Bookmark, "Remind me", "remind"};
  return {header, todo, item("plain"), item("off", false)};
}

class RowListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Theme::install(ui::Theme::Mode::Light);
    view = std::make_unique<ui::RowListView>();
    view->resize(460, 600);
    view->rows()->setRows(sample());
    view->show();
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  }
  QRect rectOf(int row) { return view->visualRect(view->rows()->index(row)); }
  void select(int row) { view->setCurrentIndex(view->rows()->index(row)); }
  std::unique_ptr<ui::RowListView> view;
};

TEST_F(RowListViewTest, PointerAndKeyboardReachTheRowItsCheckAndItsActions) {
  QSignalSpy activated(view.get(), &ui::RowListView::rowActivated);
  QSignalSpy action(view.get(), &ui::RowListView::actionTriggered);
  QSignalSpy removal(view.get(), &ui::RowListView::deleteRequested);
  QSignalSpy menu(view.get(), &ui::RowListView::menuRequested);
  const auto last = [](QSignalSpy& spy, int arg = 0) {
    return spy.isEmpty() ? QString() : arg == 0 ? spy.last()[0].value<ui::ListRow>().key : spy.last()[1].toString();
  };
  // Taps: the check circle, the trailing action, the row itself; a disabled row, a header, a drag: nothing.
  const QRect todo = rectOf(1);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    ui::RowDelegate::checkRect(todo, view->rows()->rows()[1], view->layoutDirection()).center());
  EXPECT_EQ(last(action, 1), "toggle");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ui::RowDelegate::actionRect(todo, 0, Qt::LeftToRight).center());
  EXPECT_EQ(last(action, 1), "remind");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rectOf(2).center());
  EXPECT_EQ(last(activated), "plain");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rectOf(3).center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rectOf(0).center());
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rectOf(2).center());
  QTest::mouseMove(view->viewport(), rectOf(2).center() + QPoint(0, 40));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rectOf(2).center() + QPoint(0, 40));
  EXPECT_EQ(activated.size(), 1);
  EXPECT_EQ(action.size(), 2);

  // A held press asks for the menu and activates nothing.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rectOf(2).center());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !menu.isEmpty(); }));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rectOf(2).center());
  EXPECT_EQ(last(menu), "plain");
  EXPECT_EQ(activated.size(), 1);

  // Keys on the current row.
  struct Case {
    int row;
    Qt::Key key;
    QSignalSpy* spy;
    QString expected;
  };
  const Case cases[] = {
      {1, Qt::Key_Return, &activated, "todo"}, {1, Qt::Key_Space, &action, "toggle"},
      {2, Qt::Key_Space, &activated, "plain"}, {2, Qt::Key_Enter, &activated, "plain"},
      {2, Qt::Key_Delete, &removal, "plain"},  {1, Qt::Key_Menu, &menu, "todo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QTest::toString(c.key));
    select(c.row);
    const qsizetype before = c.spy->size();
    if (c.key == Qt::Key_Menu) {
      QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
      QCoreApplication::sendEvent(view.get(), &event);
    } else {
      QTest::keyClick(view.get(), c.key);
    }
    ASSERT_EQ(c.spy->size(), before + 1);
    EXPECT_EQ(c.spy == &action ? last(*c.spy, 1) : last(*c.spy), c.expected);
  }
  // Arrows pass over the header and the disabled row.
  select(1);
  QTest::keyClick(view.get(), Qt::Key_Down);
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_EQ(view->currentRow()->key, "plain");

  // The screen reader sees list items named by title and subtitle.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_TRUE(list);
  QAccessibleInterface* row = nullptr;
  for (int i = 0; i < list->childCount(); ++i)
    if (list->child(i)->text(QAccessible::Name).startsWith("todo")) row = list->child(i);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->role(), QAccessible::ListItem);
  EXPECT_EQ(row->text(QAccessible::Name), "todo title, due today") << "the isolates stay on the screen";
  // An open to-do says it can be ticked, and a ticked one that it is; a plain row is not checkable.
  EXPECT_TRUE(row->state().checkable);
  EXPECT_FALSE(row->state().checked);
  QList<ui::ListRow> ticked = sample();
  ticked[1].checked = true;
  view->rows()->setRows(ticked);
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* child = list->child(i);
    const QString name = child->text(QAccessible::Name);
    if (name.startsWith("todo")) EXPECT_TRUE(child->state().checkable && child->state().checked);
    if (name.startsWith("plain")) EXPECT_FALSE(child->state().checkable);
  }
}

TEST_F(RowListViewTest, TheKeyboardsCurrentRowSurvivesARebuild) {
  QList<ui::ListRow> rows;
  for (int i = 0; i < 200; ++i) rows << item(QString("r%1").arg(i));
  view->rows()->setRows(rows);
  select(120);
  view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
  const int scroll = view->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);

  // The same rows with one more before it: the keyboard stays on its row, the list where it was.
  rows.prepend(item("new"));
  rows[1].title = "changed";
  view->rows()->setRows(rows);
  ASSERT_TRUE(view->currentRow());
  EXPECT_EQ(view->currentRow()->key, "r120");
  EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
  EXPECT_TRUE(view->hasFocus());

  // Its row gone: the keyboard stays at that place, on the next row that takes focus, or the
  // one before at the end.
  rows.removeAt(121);
  rows[121].enabled = false;
  view->rows()->setRows(rows);
  ASSERT_TRUE(view->currentRow());
  EXPECT_EQ(view->currentRow()->key, "r122");
  select(int(rows.size()) - 1);
  rows.removeLast();
  rows.last().enabled = false;
  view->rows()->setRows(rows);
  ASSERT_TRUE(view->currentRow());
  EXPECT_EQ(view->currentRow()->key, "r197");
}

// The vertical extent of what is painted inside `area` of `image` (rows that differ from the
// area's first pixel).
std::pair<int, int> inkRows(const QImage& image, const QRect& area) {
  const QRgb background = image.pixel(area.topLeft());
  int top = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != background) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return {top, bottom};
}

TEST_F(RowListViewTest, ANoteStartsANewLineAtEachLineBreakOfItsText) {
  ui::ListRow oneLine;
  oneLine.kind = ui::ListRow::Kind::Note;
  oneLine.title = "No shared meetings yet.";
  ui::ListRow twoLines = oneLine;
  twoLines.title = "No shared meetings yet.\nTap the + icon to share one.";
  view->rows()->setRows({oneLine, twoLines});
  const QFontMetrics metrics(ui::font(ui::TextStyle::BodyMedium));
  EXPECT_GE(rectOf(1).height() - rectOf(0).height(), metrics.height()) << "room for the second line";

  const QImage painted = view->viewport()->grab().toImage();
  const auto [oneTop, oneBottom] = inkRows(painted, rectOf(0));
  const auto [twoTop, twoBottom] = inkRows(painted, rectOf(1));
  ASSERT_GE(oneTop, 0);
  ASSERT_GE(twoTop, 0);
  EXPECT_GE((twoBottom - twoTop) - (oneBottom - oneTop), metrics.height())
      << "the second sentence on a line of its own";
}

}  // namespace
