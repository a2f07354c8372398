/*
 * Offers the calls that read, change and compose from one meeting's minutes and transcript. Each
 * call takes the meeting's id and returns a task to be awaited, so the class declares no state of
 * its own and leaves the session to DomainClient.
 */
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

  QCoro::Task<qv::MeetingTranslation> translateMeeting(QString id, QString language);
  QCoro::Task<qv::Vibe> getVibe(QString id);
  QCoro::Task<qv::MeetingAnswer> askMeeting(QString id, QString question);
  QCoro::Task<QList<qv::TalkShare>> getInsights(QString id);
  QCoro::Task<qv::FollowupDraft> followupDraft(QString id);
  QCoro::Task<QStringList> emailMinutes(QString id);
  // An argument left at std::nullopt is omitted from the request; an empty text is sent.
  QCoro::Task<> editSegment(QString id, int index, std::optional<QString> text = std::nullopt,
                            std::optional<QString> speaker = std::nullopt);
  QCoro::Task<qv::Minutes> patchMinutes(QString id, QJsonObject minutes);
  // text and remove are independent: nothing here stops a caller from giving both.
  QCoro::Task<> updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text = std::nullopt,
                                  bool remove = false);
  QCoro::Task<QList<qv::TermVariant>> suggestTermVariants(QString id, QString term);
  QCoro::Task<qv::TermReplacement> replaceTermEverywhere(QString id, QString from, QString to);
};
