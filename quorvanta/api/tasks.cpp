// The tasks across meetings and the due date and completion of a meeting's task.

#include "api/transport.h"

#include "l10n/l10n.h"

#include <limits>

int itemIndex(const QJsonObject& record) {
  const QJsonValue idx = record.value(QStringLiteral("idx"));
  const std::optional<qint64> n = json::wholeNumber(idx);
  if (!n || *n < 0 || *n > std::numeric_limits<int>::max())
    throw JsonTypeError(QStringLiteral("The item index should be a whole number from 0 up but is %1")
                            .arg(idx.isDouble() ? json::numberText(idx) : json::kindName(idx)));
  return int(*n);
}

QCoro::Task<QList<QJsonObject>> Api::getTasks() {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/tasks"), std::nullopt,
                                         systemL10n()->couldNotLoadTasks());
  co_return objectListAt(answer, "tasks");
}

QCoro::Task<> Api::setTaskDue(QString id, int idx, std::optional<QDate> due) {
  json::OrderedObject body;
  body.add(QStringLiteral("due_date"), due && due->isValid() ? QJsonValue(due->toString(QStringLiteral("yyyy-MM-dd")))
                                                             : QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx),
               std::move(body), systemL10n()->couldNotSaveDate());
}

QCoro::Task<> Api::setTaskDone(QString id, int idx, bool done) {
  json::OrderedObject body;
  body.add(QStringLiteral("done"), done);
  co_await _op(QStringLiteral("POST"),
               meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx) + QStringLiteral("/done"),
               std::move(body), systemL10n()->couldNotUpdateTask());
}
