/*
 * Runs the navigator inside a real application window and checks what the coroutine awaiting a
 * push sees when its page finishes, is popped, is deleted or had closed beforehand. In most tests
 * a small coroutine awaits the push and stores the outcome in a local, while the test body ends
 * the page and then waits on that local, because the awaiting coroutine may resume only later from
 * the event loop. The remaining tests cover a coroutine whose screen is deleted under it, route
 * lookup from a separate window, and a rendering of the root.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/quorvanta_app.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/routes.h"
#include "tests/support/screen_test.h"
#include "ui/buttons.h"
#include "ui/navigator.h"
#include "ui/overlay.h"

namespace {

// A screen whose coroutine outlives it: being bound to the screen must keep it from touching its
// state.
class SlowScreen : public Page {
 public:
  Completer<int> gate;
  // Points at the test's own integer, which outlives the screen, so the test can still check it
  // after the delete.
  int* touched;
  explicit SlowScreen(int* t) : touched(t) {}
  BoundTask<> load() {
    // The write after this wait goes through a member of the screen, so resuming the body after
    // the screen's deletion would read freed memory.
    int value = co_await gate;
    *touched = value;
  }
};

}  // namespace

TEST(Navigation, PushIsAwaitedForThePageResult) {
  QuorvantaApp app;
  Navigator* nav = app.navigator();
  auto* page = new ResultPage<int>;
  // The outer optional tells whether the push has completed, the inner one whether the page gave a
  // result: empty while waiting, 42 after finish(42), and an outer value holding an empty inner
  // one when the page is deleted.
  std::optional<std::optional<int>> result;
  // The coroutine reaches result and nav through the lambda's captures, so the lambda is kept in a
  // named local that lives as long as the tasks made from it.
  auto run = [&](ResultPage<int>* p) -> QCoro::Task<> { result = co_await nav->push(p); };
  auto task = run(page);
  EXPECT_EQ(nav->depth(), 2);
  EXPECT_EQ(nav->currentWidget(), page);
  EXPECT_FALSE(result);

  page->finish(42);
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 42);
  EXPECT_EQ(nav->depth(), 1);
  EXPECT_FALSE(nav->pop()) << "the root page is never popped";

  // A page destroyed without a result completes the push with none.
  auto* doomed = new ResultPage<int>;
  // Still holds 42 from the first page; without the reset the wait below would succeed before the
  // second push had completed.
  result.reset();
  auto task2 = run(doomed);
  delete doomed;
  ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(result->has_value());
}

TEST(Navigation, APageWithoutAResultEndsItsPushWhenItClosesOrIsDestroyed) {
  QuorvantaApp app;
  Navigator* nav = app.navigator();
  bool closed = false;
  auto run = [&](Page* p) -> QCoro::Task<> {
    co_await nav->push(p);
    closed = true;
  };
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    auto* page = new Page;
    closed = false;
    auto task = run(page);
    EXPECT_EQ(nav->currentWidget(), page);
    EXPECT_FALSE(closed);
    if (destroy)
      delete page;
    else
      page->finish();
    ASSERT_TRUE(qvtest::waitUntil([&] { return closed; }));
    EXPECT_EQ(nav->depth(), 1);
  }
}

// A page whose constructor started work that failed at once closes before anyone pushed it: its
// push completes with what it closed with, it is never shown, and it goes.
TEST(Navigation, APageThatClosedBeforeItsPushIsNeverShownAndItsPushCompletes) {
  QuorvantaApp app;
  Navigator* nav = app.navigator();
  // Kept so that the checks below can tell that the same root page is current, which a depth of 1
  // alone would not show.
  QWidget* root = nav->currentWidget();
  std::optional<std::optional<int>> result;
  auto runTyped = [&](ResultPage<int>* p) -> QCoro::Task<> { result = co_await nav->push(p); };
  bool closed = false;
  auto runPlain = [&](Page* p) -> QCoro::Task<> {
    co_await nav->push(p);
    closed = true;
  };
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "with a result" : "without one");
    // Becomes null by itself when the page is deleted, which is how the end of the loop sees that
    // the page has gone.
    QPointer<Page> page;
    std::optional<QCoro::Task<>> task;
    if (typed) {
      auto* answered = new ResultPage<int>;
      page = answered;
      answered->finish(7);
      task.emplace(runTyped(answered));
    } else {
      page = new Page;
      page->finish();
      task.emplace(runPlain(page));
    }
    // Checked before any waiting, so a page shown briefly and then removed would be noticed here.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->currentWidget(), root);
    ASSERT_TRUE(qvtest::waitUntil([&] { return typed ? result.has_value() : closed; }));
    if (typed) EXPECT_EQ(*result, 7);
    qvtest::runQueued();  // the page's deletion, queued
    EXPECT_TRUE(page.isNull()) << "the page goes";
    EXPECT_EQ(nav->currentWidget(), root);
  }
}

TEST(Navigation, ATypedPageAnswersItsResultOrNoneWhenPoppedOrDestroyed) {
  enum class Choice { Keep, Discard };
  QuorvantaApp app;
  Navigator* nav = app.navigator();
  std::optional<std::optional<Choice>> result;
  auto run = [&](ResultPage<Choice>* p) -> QCoro::Task<> { result = co_await nav->push(p); };

  enum class End { Finish, FinishTwice, Pop, Destroy };
  // Each way of ending the page is paired with the inner optional expected from the push; with
  // FinishTwice, Keep followed by Discard must answer Keep.
  const struct {
    End end;
    std::optional<Choice> expected;
  } cases[] = {{End::Finish, Choice::Discard},
               {End::FinishTwice, Choice::Keep},
               {End::Pop, std::nullopt},
               {End::Destroy, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.end));
    auto* page = new ResultPage<Choice>;
    result.reset();
    auto task = run(page);
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->currentWidget(), page);
    switch (c.end) {
      case End::Finish: page->finish(Choice::Discard); break;
      case End::FinishTwice:
        page->finish(Choice::Keep);
        page->finish(Choice::Discard);  // the first result stands
        break;
      case End::Pop: EXPECT_TRUE(nav->pop()); break;
      case End::Destroy: delete page; break;
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.expected);
    EXPECT_EQ(nav->depth(), 1);
  }
}

TEST(Navigation, ACoroutineOfAClosedScreenLeavesItsStateAlone) {
  int touched = 0;
  auto* screen = new SlowScreen(&touched);
  // Copied out because the member is destroyed with the screen, and the gate has to be completed
  // after that.
  Completer<int> gate = screen->gate;
  auto task = screen->load();
  delete screen;
  gate.complete(7);
  qvtest::runQueued();  // the coroutine resumes
  EXPECT_EQ(touched, 0);

  // The counterpart with a living screen: 9 does arrive, so the 0 above comes from the deletion
  // and not from a load that never writes.
  auto* alive = new SlowScreen(&touched);
  auto task2 = alive->load();
  alive->gate.complete(9);
  ASSERT_TRUE(qvtest::waitUntil([&] { return touched == 9; }));
  delete alive;
}

// A sheet shown without a parent (a window of its own) reaches the routes of the application's
// window; where no window has a table, a route fails in its task, where its caller sees it, and
// the program goes on.
TEST(Navigation, AParentlessSheetReachesTheAppsRoutes) {
  // Held by pointer so that the window can be destroyed halfway through the test while the sheet
  // and its button live on.
  auto app = std::make_unique<QuorvantaApp>();
  app->show();
  app->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
  // Starts from the window's present table and replaces one entry, so the other routes stay as
  // they were when the table is installed again.
  Routes routes = Routes::of(app.get());
  QList<Navigator*> opened;
  routes.openSettings = [&opened](Navigator* navigator) -> QCoro::Task<> {
    opened << navigator;
    co_return;
  };
  Routes::install(app.get(), routes);

  QWidget anchor;
  anchor.resize(400, 600);
  auto* sheet = new ui::BottomSheet(&anchor);
  auto* content = new ui::SheetScaffold("Menu");
  auto* settings = new ui::Button("Settings", ui::Button::Variant::Text);
  content->addWidget(settings);
  sheet->setContent(content);
  Navigator* navigator = app->navigator();
  QObject::connect(settings, &QAbstractButton::clicked, settings,
                   [settings, navigator] { spawn(Routes::of(settings).openSettings(navigator)); });
  anchor.show();
  sheet->open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return sheet->isOpen() && settings->isVisible(); }));
  // Makes sure the case is the intended one: the button's window is the anchor, which was given no
  // table, so the lookup has to go beyond its own window.
  ASSERT_EQ(settings->window(), &anchor);
  settings->click();
  // Needs no wait: clicked is delivered directly, and the route notes its navigator before it
  // first returns.
  EXPECT_EQ(opened, QList<Navigator*>{navigator});

  // No window has a table any more.
  app.reset();
  const qvtest::MissingWiringExpected complaints;
  auto failure = std::make_shared<std::optional<std::string>>();
  // This lambda is a temporary that is gone while its coroutine may still be suspended, so it
  // captures nothing; the task and the shared result are parameters, which live in the coroutine's
  // own frame.
  [](QCoro::Task<> route, std::shared_ptr<std::optional<std::string>> out) -> QCoro::Task<> {
    try {
      co_await std::move(route);
    } catch (const std::logic_error& e) { *out = e.what(); }
  }(Routes::of(settings).openSettings(nullptr), failure);
  ASSERT_TRUE(qvtest::waitUntil([&] { return failure->has_value(); }));
  EXPECT_NE((*failure)->find("openSettings"), std::string::npos) << **failure;
  Routes::of(settings).signedOut();  // a route without a task only says so
  // Still the one entry from the click: neither call made after the window was destroyed reached
  // the route installed on it.
  EXPECT_EQ(opened.size(), 1);
}

// Checks only that an image file was written, not what it looks like.
TEST(Navigation, RootRendersToPng) {
  QuorvantaApp app;
  const QString path = qvtest::renderToPng(&app, "app_root");
  EXPECT_TRUE(QFile::exists(path));
}
