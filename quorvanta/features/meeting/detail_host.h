#pragma once
// What the meeting screen lends to the actions that live beside it (sharing, asking, the more
// menu, prompts, the follow-up recording). The screen implements it. The host is no QObject, so
// an action binds to its page instead: a BoundTask whose first argument is host->page(), behind
// the function that takes the host; nothing of it runs on once the page has gone.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "api/models/meeting.h"

class Navigator;
class QWidget;

class DetailHost {
 public:
  virtual ~DetailHost() = default;

  // The screen's page: parent of sheets and dialogs, target of messages, lifetime guard.
  virtual QWidget* page() = 0;
  virtual Navigator* navigator() = 0;
  virtual QString meetingId() const = 0;

  // The meeting as last loaded (empty before the first load).
  virtual qv::Meeting meeting() const = 0;
  // Replaces the loaded meeting (an optimistic change) and refreshes the screen.
  virtual void setMeeting(const qv::Meeting& meeting) = 0;
  // The minutes and segments on display: a translation's while one is shown.
  virtual qv::Minutes minutesOnDisplay() const = 0;
  virtual QList<qv::Segment> segmentsOnDisplay() const = 0;
  // Language of the translation on display; none for the meeting's own texts.
  virtual std::optional<QString> viewLanguage() const = 0;
  // The account's meeting list once loaded after the meeting turned ready.
  virtual std::optional<QList<qv::MeetingSummary>> meetings() const = 0;

  // An export or link is being prepared: the share action shows a ring meanwhile.
  virtual bool sharing() const = 0;
  virtual void setSharing(bool sharing) = 0;

  // Highlights segment `index`, switches to the transcript and scrolls to it.
  virtual void jumpToSegment(int index) = 0;
  // The recording can no longer be played: the bar, the seek chips and the delete entry go.
  virtual void clearPlayingSegment() = 0;
  // Starts a reload without waiting for it.
  virtual void reload() = 0;
  // Closes the meeting screen without a result.
  virtual void close() = 0;
};
