#pragma once
// The people met in the account's meetings.

#include "api/domain_client.h"
#include "api/models/person.h"

class PeopleClient : public DomainClient {
 public:
  explicit PeopleClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<qv::Person>> listPeople(QString filter = {});
  QCoro::Task<qv::PersonOverview> getPersonOverview(QString id);
  // None on success; on a 409 the conflicting person's id (empty when the answer names none).
  QCoro::Task<std::optional<QString>> patchPerson(QString id, std::optional<QString> name = std::nullopt,
                                                  std::optional<QString> email = std::nullopt, bool clearEmail = false);
  QCoro::Task<> mergePerson(QString id, QString into);
};
