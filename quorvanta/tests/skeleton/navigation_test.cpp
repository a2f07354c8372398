#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPointer>

#include "app/quorvanta_app.h"
#include "core/async.h"
#include "tests/support/screen_test.h"
#include "ui/navigator.h"

namespace {

// A screen whose coroutine outlives it: the guard must keep it from touching its state.
class SlowScreen : public Page {
 public:
  Completer<int> gate;
  int* touched;
  explicit SlowScreen(int* t) : touched(t) {}
  QCoro::Task<> load() {
    QPointer self = this;
    int value = co_await gate;
    if (!mounted(self)) co_return;
    *touched = value;
  }
};

}  // namespace

TEST(Navigation, PushIsAwaitedForThePageResult) {
  QuorvantaApp app;
  Navigator* nav = app.navigator();
  auto* page = new ResultPage<int>;
  std::optional<std::optional<int>> result;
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

TEST(Navigation, ATypedPageAnswersItsResultOrNoneWhenPoppedOrDestroyed) {
  enum class Choice { Keep, Discard };
  QuorvantaApp app;
  Navigator* nav = app.navigator();
  std::optional<std::optional<Choice>> result;
  auto run = [&](ResultPage<Choice>* p) -> QCoro::Task<> { result = co_await nav->push(p); };

  enum class End { Finish, FinishTwice, Pop, Destroy };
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
  Completer<int> gate = screen->gate;
  auto task = screen->load();
  delete screen;
  gate.complete(7);
  qvtest::runQueued();  // the coroutine resumes
  EXPECT_EQ(touched, 0);

  auto* alive = new SlowScreen(&touched);
  auto task2 = alive->load();
  alive->gate.complete(9);
  ASSERT_TRUE(qvtest::waitUntil([&] { return touched == 9; }));
  delete alive;
}

TEST(Navigation, RootRendersToPng) {
  QuorvantaApp app;
  const QString path = qvtest::renderToPng(&app, "app_root");
  EXPECT_TRUE(QFile::exists(path));
}
