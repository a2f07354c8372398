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
#include "features/meeting/detail/detail_host.h"
#include "ui/navigator.h"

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

// Opens a meeting on one of its action items: its index in the minutes' "action_items" and its
// task text.
struct TaskFocus {
  int idx = 0;
  QString task;
};

class DetailScreen : public Page, public DetailHost {
  Q_OBJECT
 public:
  DetailScreen(QString meetingId, std::optional<TaskFocus> focusTask = std::nullopt, QWidget* parent = nullptr);
  ~DetailScreen() override;

  const QString meetingIdValue;
  const std::optional<TaskFocus> focusTask;

  // ---- state ----
  std::optional<Meeting> _meeting;                 // as of the last applied load
  std::optional<QList<MeetingSummary>> _meetings;  // the account's list, once the meeting is ready
  QList<TalkShare> _talkShares;                    // who spoke how much
  std::optional<QString> _viewLanguage;         // language of the translation on display
  std::optional<MeetingTranslation> _translation;  // the translation on display
  bool _translating = false;
  bool _sharing = false;
  bool _pastel = true;
  std::optional<int> _focusSegment;  // the highlighted segment
  bool _focusApplied = false;
  std::optional<int> _playingSegment;
  bool _audioGone = false;  // the player could not load the recording
  bool _autoLanguageTried = false;
  std::optional<double> _etaSeconds;
  std::optional<QDateTime> _etaAt;
  QDateTime _openedAt;
  QTimer _reloadTimer;  // every 5 s while the meeting is missing or processing and on view
  QTimer _tickTimer;    // every 1 s while processing and on view: the processing view's estimate moves
  ui::OnView* _onView = nullptr;
  void _manageTimers();

  QCoro::Task<> _load();
  QCoro::Task<> _autoApplyLanguage();
  QCoro::Task<> _pickLanguage();
  QCoro::Task<> _applyLanguage(QString choice);
  QCoro::Task<> _fixSegment(int index);
  QCoro::Task<> _fixWords(int index);
  QCoro::Task<> _fixSpeaker(int index);
  // Sends a segment's new words or speaker, reloads and says so; failures are shown.
  QCoro::Task<> _sendSegmentFix(int index, std::optional<QString> text, std::optional<QString> speaker);
  QCoro::Task<> _renameSpeaker(QString label);
  QCoro::Task<> _confirmSpeaker(QString label);
  QCoro::Task<> _editMinutes();
  QCoro::Task<> _fixTerm();
  QCoro::Task<> _showThread();
  void _onAudioPosition(double seconds);
  bool _hasAudio() const;
  // The follow-up thread of the meeting (empty: none).
  QList<MeetingSummary> _thread() const;
  void refresh();

  // ---- widgets (read by tests) ----
  QStackedWidget* views() const { return _views; }
  ProcessingView* processingView() const { return _processing; }
  ui::AppBar* appBar() const { return _bar; }
  ui::Tabs* tabs() const { return _tabs; }
  MinutesTab* minutesTab() const { return _minutesTab; }
  TranscriptView* transcript() const { return _transcript; }
  AudioPlayerBar* playerBar() const { return _player; }

  // ---- what the actions beside the screen use ----
  QWidget* page() override { return this; }
  Navigator* navigator() override { return Navigator::of(this); }
  QString meetingId() const override { return meetingIdValue; }
  Meeting meeting() const override { return _meeting.value_or(Meeting()); }
  void setMeeting(const Meeting& meeting) override;
  Minutes minutesOnDisplay() const override;
  QList<Segment> segmentsOnDisplay() const override;
  std::optional<QString> viewLanguage() const override { return _viewLanguage; }
  std::optional<QList<MeetingSummary>> meetings() const override { return _meetings; }
  bool sharing() const override { return _sharing; }
  void setSharing(bool sharing) override;
  void jumpToSegment(int index) override;
  void clearPlayingSegment() override;
  void reload() override;
  void close() override { dismiss(); }

 private:
  // The widgets (detail_screen_layout.cpp), built once by the constructor.
  void _build();
  // The meeting is loaded and the service is still working on it.
  bool _isProcessing() const;
  void _setTranslation(std::optional<QString> language, std::optional<MeetingTranslation> translation);
  void _refreshActions();
  // The tabs' contents: the current tab, and a tab already built (it stays up to date).
  void _refreshTabs();
  void _refreshTranscript();
  void _refreshPlayer();

  int _loadsStarted = 0;
  int _lastApplied = 0;
  int _meetingGen = 0;        // bumped whenever _meeting changes
  int _translationGen = 0;    // bumped whenever the translation changes
  int _participantsGen = -1;  // the meeting the participant row was given
  QString _transcriptKey;     // what the transcript rows were built from
  bool _minutesBuilt = false;  // the minutes tab has been shown once
  QString _actionsKey;        // what the app bar's actions were built from
  bool _tabsChosen = false;
  std::optional<int> _scrollPending;

  QStackedWidget* _views;
  ui::AppBar* _loadingBar;
  ProcessingView* _processing;
  ui::AppBar* _bar;
  QLabel* _title;
  ui::Tabs* _tabs;
  MinutesTab* _minutesTab;
  TranscriptView* _transcript;
  ParticipantsRow* _participants = nullptr;
  QVBoxLayout* _meetingBox;
  AudioPlayerBar* _player = nullptr;
};

// Opens the meeting `meetingId` on `navigator` and completes when its screen closes.
QCoro::Task<> openDetailScreen(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focusTask = {});
