/*
 * Declares calls that read all tasks at once but change one by meeting id and index.
 */
#pragma once
// The tasks of the account's meetings.

#include "api/domain_client.h"
#include "api/models/task.h"
#include <QDate>

class TasksClient : public DomainClient {
 public:
  explicit TasksClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<qv::Task>> getTasks();
  // Without a date, or with an invalid one, null is sent.
  QCoro::Task<> setTaskDue(QString id, int idx, std::optional<QDate> due);
  QCoro::Task<> setTaskDone(QString id, int idx, bool done);
};
