// Calls tied to the object they act for: they run while it is there and do nothing once it has
// gone; one that answers a task then answers a task that is already done.

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <functional>

#include "core/async.h"
#include "core/bound_call.h"
#include "tests/api/run_task.h"

TEST(BoundCall, RunsWhileItsObjectIsThereAndDoesNothingOnceItHasGone) {
  auto* receiver = new QObject;
  QStringList heard;
  Completer<int> answer;
  const std::function<void(const QString&)> say = boundTo(receiver, [&](const QString& word) { heard << word; });
  const std::function<QCoro::Task<>(int)> ask = boundTo(receiver, [&](int question) -> QCoro::Task<> {
    heard << QStringLiteral("asked %1").arg(question);
    heard << QStringLiteral("answered %1").arg(co_await answer);
  });

  say(QStringLiteral("hello"));
  apitest::Running<void> asked(ask(1));
  answer.complete(2);
  ASSERT_TRUE(asked.wait().ok());
  EXPECT_EQ(heard, (QStringList{"hello", "asked 1", "answered 2"}));

  delete receiver;
  say(QStringLiteral("late"));
  const QCoro::Task<> late = ask(3);
  EXPECT_TRUE(late.isReady()) << "done at once, for whoever awaits it";
  EXPECT_EQ(heard, (QStringList{"hello", "asked 1", "answered 2"}));
}
