// The tasks across meetings and the due date and completion of a meeting's task.

#include "api/tasks.h"
#include "api/transport.h"

// Lists tasks across meetings and changes a single one, addressed by its meeting's id and its
// index there. The changes discard the service's answer, and a refusal is thrown as an
// ApiException.
QCoro::Task<QList<qv::Task>> TasksClient::getTasks() {
  return _list<qv::Task>(QStringLiteral("/api/tasks"), "tasks", Request::loadTasks);
}

QCoro::Task<> TasksClient::setTaskDue(QString id, int idx, std::optional<QDate> due) {
  json::OrderedObject body;
  // No date and an invalid one both go out as an explicit null, never as an empty string; 7 March
  // 2025 becomes "2025-03-07".
  body.add(QStringLiteral("due_date"), due && due->isValid() ? QJsonValue(due->toString(QStringLiteral("yyyy-MM-dd")))
                                                             : QJsonValue(QJsonValue::Null));
  co_await _op(QStringLiteral("PATCH"), meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx),
               std::move(body), Request::saveDate);
}

QCoro::Task<> TasksClient::setTaskDone(QString id, int idx, bool done) {
  co_await _op(QStringLiteral("POST"),
               meetingPath(id) + QStringLiteral("/tasks/") + QString::number(idx) + QStringLiteral("/done"),
               json::OrderedObject{{QStringLiteral("done"), done}}, Request::updateTask);
}
