// The tasks across meetings and the due date and completion of a meeting's task.

#include "api/tasks.h"
#include "api/transport.h"

QCoro::Task<QList<qv::Task>> TasksClient::getTasks() {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/tasks"), std::nullopt,
                                         Request::loadTasks);
  QList<qv::Task> tasks;
  for (const QJsonObject& task : objectListAt(answer, "tasks")) tasks << qv::Task::fromJson(task);
  co_return tasks;
}

QCoro::Task<> TasksClient::setTaskDue(QString id, int idx, std::optional<QDate> due) {
  json::OrderedObject body;
  body.add(QStringLiteral("due_date"), due && due->isValid() ? QJsonValue(due->toString(QStringLiteral("yyyy-MM-dd")))
                                                             : QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx),
               std::move(body), Request::saveDate);
}

QCoro::Task<> TasksClient::setTaskDone(QString id, int idx, bool done) {
  json::OrderedObject body;
  body.add(QStringLiteral("done"), done);
  co_await _op(QStringLiteral("POST"),
               meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx) + QStringLiteral("/done"),
               std::move(body), Request::updateTask);
}
