#pragma once
// The full-screen page on which one meeting, or one note to self, is recorded: the live
// recording with its clock, level meter and marks, the segments that capture checks start, and
// finishing (stop, the length checks, the processing options and the upload, or a draft).

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

#include "api/models/meeting_template.h"
#include "api/models/team.h"
#include "core/async.h"
#include "features/recording/last_time_brief.h"
#include "ui/navigator.h"

class AppLocalizations;
class MeetingCapture;
class CaptureSubscription;
class ClockLabel;
class ElidedLabel;
class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QWidget;
class LevelCircle;
class Navigator;
class ConsentToggle;
namespace ui {
class Button;
class ChipRow;
class LevelMeter;
class ProgressBar;
class TextField;
}  // namespace ui

// True while a recording page is open (the draft retry waits meanwhile).
extern bool recordingActive;
// The service's templates, fetched by the first page that succeeds and reused afterwards.
extern std::optional<QList<MeetingTemplate>> cachedTemplates;

// How the recording page closed: Saved (uploaded, or kept as an unsent draft), Discarded
// (discarded, too short, or capture could not start), or NoValue (it went without finishing, or a
// running recorder was only brought forward). The page itself closes with Saved or Discarded.
enum class RecordingOutcome { NoValue, Saved, Discarded };

// What the page is opened with; fixed for its life.
struct RecordingScreenOptions {
  std::optional<QString> parentId;     // the meeting this recording follows up
  std::optional<QString> parentTitle;  // shown as the follow-up line
  std::optional<LastTimeBrief> brief;  // the "last time" card
  bool selfMode = false;               // a note to self
};

class RecordingScreen : public ResultPage<RecordingOutcome> {
  Q_OBJECT
 public:
  using Options = RecordingScreenOptions;
  explicit RecordingScreen(Options options = {}, QWidget* parent = nullptr);
  ~RecordingScreen() override;

  // The page that is recording now, or null (a "record" link brings it forward).
  static RecordingScreen* active();

  // ---- state (read by tests and by the layout) ----
  const Options& options() const { return _options; }
  std::optional<QString> segmentPath() const { return _segmentPath; }
  const QStringList& earlierSegments() const { return _earlierSegments; }
  int segmentNumber() const { return _segmentNumber; }
  const QList<int>& marks() const { return _marks; }
  int elapsedSec() const { return _elapsedSec; }
  bool paused() const { return _paused; }
  bool finishing() const { return _finishing; }
  bool switching() const { return _switching; }
  double uploadProgress() const { return _uploadProgress; }
  const QList<double>& levels() const { return _levels; }
  std::optional<QString> templateId() const { return _template; }
  std::optional<QString> teamId() const { return _teamId; }
  bool consentNoted() const { return _consentNoted; }
  // The capture reported that the recording could not be written (a full disk).
  bool storageFull() const { return _storageFull; }
  // The recording is on its way to the service; leaving now keeps it as a draft.
  bool uploading() const { return _uploading; }
  // How the page closed, once it has closed with an outcome.
  std::optional<RecordingOutcome> outcome() const { return _outcome; }
  QString clockText() const { return _clock(); }
  ui::TextField* titleField() const { return _title; }
  std::optional<QString> _marksFile() const;

  // ---- behaviour ----
  QCoro::Task<> _start();
  QCoro::Task<> _loadTeams();
  void _pickTeam(std::optional<QString> id);
  void _pickTemplate(std::optional<QString> id);
  void _toggleConsent();
  void _markMoment();
  QCoro::Task<bool> _fileGrowing();
  QCoro::Task<bool> _startNewSegment();
  QCoro::Task<> _ensureCapturing();
  QCoro::Task<> _resumeVerified();
  void didResume();  // the application's window is active again
  QCoro::Task<> _stopAndUpload();
  QCoro::Task<> _discard();
  QCoro::Task<> _confirmExit();
  void _deleteMarksFile();
  // Advances the recording clock by one second (the ticker's step).
  void _tick();

  static QString clockFor(int seconds);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What ending the capture leaves: the segment files of the recording (known while the page is
  // shown), its marks file, and whether the capture lost its end to a failed write.
  struct EndedCapture {
    QStringList segments;
    std::optional<QString> marksFile;
    bool cutShort = false;
  };

  QString _clock() const { return clockFor(_elapsedSec); }
  void _onLevel(double level);
  void _onWriteFailed();
  // Leaves the page while the upload runs: the recording is safe on disk and stays a draft
  // unless the upload still succeeds.
  void _leaveDuringUpload();
  void _subscribeLevels();
  // Marks a capture check or segment switch as running; the completer settles when it ends, also
  // when the page has gone meanwhile.
  Completer<bool> _beginSwitch();
  void _endSwitch();
  void _unsubscribeLevels();
  void _stopTimers();
  // Stops the clock and the meter, lets a start or segment switch in flight end, stops capture
  // and forgets the journal; the capture is stopped and the journal cleared also when the page
  // goes meanwhile.
  QCoro::Task<EndedCapture> _endCapture();
  QStringList _currentSegments(const std::optional<QString>& stopped) const;
  void _close(RecordingOutcome outcome);

  // The widgets (recording_screen_layout.cpp): built once, brought up to date by _refresh().
  void _build();
  QWidget* _buildAppBar(const AppLocalizations& t);
  QWidget* _buildContent(const AppLocalizations& t);
  void _addLiveView(QVBoxLayout* column);
  void _addTitleField(QVBoxLayout* column, const AppLocalizations& t);
  void _addChoices(QVBoxLayout* column);
  QWidget* _buildBottomRow(const AppLocalizations& t);
  QWidget* _buildButtons(const AppLocalizations& t);
  QWidget* _buildUploadProgress();
  void _refresh();
  void _rebuildChips();
  QCoro::Task<> _fetchTemplates();

  Options _options;
  // Shared with the page's coroutines, which may outlive the page.
  std::shared_ptr<MeetingCapture> _capture;
  std::optional<QDateTime> _startedAt;
  int _elapsedSec = 0;
  QTimer* _ticker = nullptr;
  bool _paused = false;
  bool _switching = false;
  QStringList _earlierSegments;
  int _segmentNumber = 1;
  QList<int> _marks;
  bool _finishing = false;
  double _uploadProgress = 0;
  double _level = 0;
  QList<double> _levels;
  std::optional<QString> _segmentPath;
  std::optional<QString> _template;
  bool _consentNoted = false;
  QList<MeetingTemplate> _templates;
  std::optional<QString> _teamId;
  QList<Team> _teams;
  std::unique_ptr<CaptureSubscription> _levelSubscription;
  std::unique_ptr<CaptureSubscription> _writeFailureSubscription;
  bool _storageFull = false;
  bool _uploading = false;
  std::optional<RecordingOutcome> _outcome;  // set once, when the page closes with one
  // Completed when the capture check or segment switch in progress ends.
  std::optional<Completer<bool>> _switchSettled;
  // Completed when the start of capture in flight has its answer.
  std::optional<Completer<bool>> _startSettled;

  // widgets
  LevelCircle* _circle = nullptr;
  ui::LevelMeter* _meter = nullptr;
  ClockLabel* _clockLabel = nullptr;
  QLabel* _hint = nullptr;
  ui::TextField* _title = nullptr;
  ui::ChipRow* _teamChips = nullptr;
  ui::ChipRow* _templateChips = nullptr;
  ConsentToggle* _consent = nullptr;
  QStackedWidget* _bottom = nullptr;
  ui::Button* _markButton = nullptr;
  ui::Button* _finishButton = nullptr;
  ui::ProgressBar* _progress = nullptr;
  QLabel* _progressText = nullptr;
};

// Opens the recording page on `navigator` and answers how it closed. While a recording is
// running, the running page is brought forward instead and nothing new starts (NoValue).
QCoro::Task<RecordingOutcome> openRecordingScreen(Navigator* navigator, RecordingScreenOptions options = {});
