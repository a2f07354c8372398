#pragma once
// A meeting's minutes and transcript: edits, translation, mailing, and the answers the service
// composes from them.

#include "api/domain_client.h"
#include "api/models/meeting.h"
#include "api/models/meeting_answers.h"
#include <QJsonObject>
#include <QStringList>

class MinutesClient : public DomainClient {
 public:
  explicit MinutesClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<MeetingTranslation> translateMeeting(QString id, QString language);
  QCoro::Task<Vibe> getVibe(QString id);
  QCoro::Task<MeetingAnswer> askMeeting(QString id, QString question);
  QCoro::Task<QList<TalkShare>> getInsights(QString id);
  QCoro::Task<FollowupDraft> followupDraft(QString id);
  QCoro::Task<QStringList> emailMinutes(QString id);
  QCoro::Task<> editSegment(QString id, int index, std::optional<QString> text = std::nullopt,
                            std::optional<QString> speaker = std::nullopt);
  QCoro::Task<Minutes> patchMinutes(QString id, QJsonObject minutes);
  QCoro::Task<> updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text = std::nullopt,
                                  bool remove = false);
  QCoro::Task<QList<TermVariant>> suggestTermVariants(QString id, QString term);
  QCoro::Task<TermReplacement> replaceTermEverywhere(QString id, QString from, QString to);
};
