#pragma once
// Search and questions across meetings, meeting briefs, statistics and campaign taps.

#include "api/domain_client.h"
#include "api/models/meeting.h"
#include "api/models/meeting_answers.h"
#include "api/models/usage_stats.h"
#include <QStringList>

class SearchClient : public DomainClient {
 public:
  explicit SearchClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<qv::SearchHit>> search(QString query);
  QCoro::Task<qv::AccountAnswer> ask(QString question);
  QCoro::Task<qv::PrepBriefs> prepBriefs(QStringList titles);
  QCoro::Task<qv::UsageStats> getStats();
  void campaignTap(QString campaign);  // not awaited; outcome ignored
};
