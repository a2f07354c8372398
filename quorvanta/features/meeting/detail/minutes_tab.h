#pragma once
// The minutes tab: the thread link, the header line, the participant row, the minutes' sections in
// their fixed order, who spoke, the fun facts and the follow-up and export buttons. It is rebuilt
// from what the meeting screen holds; the participant row is kept across rebuilds.

#include <QJsonObject>

#include <QList>
#include <QScrollArea>
#include "api/models/meeting.h"

#include <optional>

class AppLocalizations;
class ParticipantsRow;
class QVBoxLayout;

class MinutesTab : public QScrollArea {
  Q_OBJECT
 public:
  struct Inputs {
    QString meetingId;
    qv::Meeting meeting;               // the meeting record
    qv::Minutes minutes;               // the minutes on display
    QList<qv::TalkShare> talkShares;   // who spoke how much
    QList<qv::MeetingSummary> thread;  // the follow-up thread (empty: none)
    bool operator==(const Inputs&) const = default;
  };

  explicit MinutesTab(QWidget* parent = nullptr);
  // Rebuilds the column when the inputs changed. `participants` is placed under the header line.
  void show(const Inputs& inputs, const AppLocalizations& l10n, ParticipantsRow* participants);

 signals:
  void threadRequested();
  void followUpRequested();
  void sharePdfRequested();
  void shareMdRequested();

 private:
  friend class DetailScreenTestPeer;

  void _rebuild(const AppLocalizations& l10n, ParticipantsRow* participants);
  void _addButtons(const AppLocalizations& l10n);
  // The texts of the column, top to bottom.
  QStringList _texts() const;

  std::optional<Inputs> _shown;
  QWidget* _column = nullptr;
  QVBoxLayout* _box = nullptr;
};
