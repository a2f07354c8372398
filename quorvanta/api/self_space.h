#pragma once
// The account's own space: what it pinned from its meetings.

#include "api/domain_client.h"
#include "api/models/self_space.h"

class SelfClient : public DomainClient {
 public:
  explicit SelfClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<qv::SelfSpace> getSelf();
  QCoro::Task<> setSelfPin(QString meetingId, QString list, int idx, QString text, bool on);
};
