#pragma once
// The screen of one meeting kept by the service: a spinner until the meeting is loaded, the
// processing view while the service works on it, then the meeting view with its actions, the
// minutes and transcript tabs and, while the recording can be played, the audio player bar.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/meeting.h"
#include "core/bound_task.h"
#include "features/meeting/detail_host.h"
#include "features/routes.h"  // TaskFocus
#include "store/minutes_language.h"
#include "ui/navigator.h"

class Api;
class AudioPlayerBar;
class MinutesTab;
class ParticipantsRow;
class ProcessingView;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class TranscriptView;
namespace ui {
class AppBar;
class OnView;
class Tabs;
}  // namespace ui

class DetailScreen : public Page, public DetailHost {
  Q_OBJECT
 public:
  DetailScreen(QString meetingId, std::optional<TaskFocus> focusTask = std::nullopt, QWidget* parent = nullptr);
  ~DetailScreen() override;

  // ---- what the actions beside the screen use ----
  QWidget* page() override { return this; }
  Navigator* navigator() override { return Navigator::of(this); }
  QString meetingId() const override { return _meetingId; }
  qv::Meeting meeting() const override { return _state.meeting.value_or(qv::Meeting()); }
  void setMeeting(const qv::Meeting& meeting) override;
  qv::Minutes minutesOnDisplay() const override;
  QList<qv::Segment> segmentsOnDisplay() const override;
  std::optional<QString> viewLanguage() const override { return _state.viewLanguage; }
  std::optional<QList<qv::MeetingSummary>> meetings() const override { return _state.meetings; }
  bool sharing() const override { return _state.sharing; }
  void setSharing(bool sharing) override;
  void jumpToSegment(int index) override;
  void clearPlayingSegment() override;
  void reload() override;
  void close() override { dismiss(); }

 private:
  friend class DetailScreenTestPeer;

  // The entries of the app bar's overflow menu.
  enum class MenuEntry { Vibe, DeleteAudio };

  struct State {
    std::optional<qv::Meeting> meeting;                 // as of the last applied load
    std::optional<QList<qv::MeetingSummary>> meetings;  // the account's list, once the meeting is ready
    QList<qv::TalkShare> talkShares;                    // who spoke how much
    std::optional<QString> viewLanguage;                // language of the translation on display
    std::optional<qv::MeetingTranslation> translation;  // the translation on display
    bool translating = false;
    bool sharing = false;
    bool pastel = true;
    std::optional<int> focusSegment;  // the highlighted segment
    bool focusApplied = false;
    std::optional<int> playingSegment;
    bool audioGone = false;  // the player could not load the recording
    bool autoLanguageTried = false;
    std::optional<double> etaSeconds;
    std::optional<QDateTime> etaAt;
    QDateTime openedAt;
    int loadsStarted = 0;
    int lastApplied = 0;
    int meetingGen = 0;      // bumped whenever the meeting changes
    int translationGen = 0;  // bumped whenever the translation changes
    bool tabsChosen = false;
    std::optional<int> scrollPending;  // the segment the transcript scrolls to once it is shown
  };

 private:
  // The widgets (detail_screen_layout.cpp), built once by the constructor.
  void _build();
  // Brings every widget up to date from the state.
  void refresh();
  void _manageTimers();
  // The meeting is loaded and the service is still working on it.
  bool _isProcessing() const;
  bool _hasAudio() const;
  // The follow-up thread of the meeting (empty: none).
  QList<qv::MeetingSummary> _thread() const;
  // The service client of the window the screen is on.
  Api& _api() const;

  BoundTask<> _load();
  BoundTask<> _autoApplyLanguage();
  BoundTask<> _pickLanguage();
  BoundTask<> _applyLanguage(MinutesLanguage language);
  void _setTranslation(std::optional<QString> language, std::optional<qv::MeetingTranslation> translation);
  BoundTask<> _fixSegment(int index);
  BoundTask<> _fixWords(int index);
  BoundTask<> _fixSpeaker(int index);
  // Sends a segment's new words or speaker, reloads and says so; failures are shown.
  BoundTask<> _sendSegmentFix(int index, std::optional<QString> text, std::optional<QString> speaker);
  BoundTask<> _renameSpeaker(QString label);
  BoundTask<> _confirmSpeaker(QString label);
  BoundTask<> _editMinutes();
  BoundTask<> _fixTerm();
  BoundTask<> _showThread();
  void _onAudioPosition(double seconds);

  // The views under the bar, in the order of their stack.
  enum class View { Loading, Processing, Meeting };
  // The bar's title and actions for the view on display.
  void _refreshBar(View view);
  void _refreshActions();
  // The tabs' contents: the current tab, and a tab already built (it stays up to date).
  void _refreshTabs();
  void _refreshTranscript();
  void _refreshPlayer();

  const QString _meetingId;
  const std::optional<TaskFocus> _focusTask;
  State _state;
  QTimer _reloadTimer;  // every 5 s while the meeting is missing or processing and on view
  QTimer _tickTimer;    // every 1 s while processing and on view: the processing view's estimate moves
  ui::OnView* _onView = nullptr;

  // What the widgets were last built from.
  int _participantsGen = -1;   // the meeting the participant row was given
  QString _transcriptKey;      // the transcript rows
  bool _minutesBuilt = false;  // the minutes tab has been shown once
  QString _actionsKey;         // the app bar's actions
  // While an export or link started from Share with the keyboard runs: where the keyboard went when
  // Share made way for its busy mark. Share, made anew, takes it back if it is still there.
  bool _shareHeldFocus = false;
  QPointer<QWidget> _focusWhileSharing;

  QStackedWidget* _views;
  ProcessingView* _processing;
  ui::AppBar* _bar;
  QLabel* _title;
  ui::Tabs* _tabs;
  MinutesTab* _minutesTab;
  TranscriptView* _transcript;
  QPointer<ParticipantsRow> _participants;
  QVBoxLayout* _meetingBox;
  AudioPlayerBar* _player = nullptr;
};

// Opens the meeting `meetingId` on `navigator` and completes when its screen closes.
QCoro::Task<> openDetailScreen(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focusTask = {});
