#pragma once
// Share links of meetings: making one, previewing one and importing what it shares.

#include "api/domain_client.h"
#include "api/models/meeting.h"
#include "api/models/meeting_answers.h"

class SharesClient : public DomainClient {
 public:
  explicit SharesClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<qv::ShareLink> createShareLink(QString id, std::optional<int> expiresInDays, bool redact);
  QCoro::Task<qv::SharePreview> getSharePreview(QString shareToken);
  QCoro::Task<QString> importShare(QString shareToken);
};
