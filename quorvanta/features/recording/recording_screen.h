#pragma once
// The full-screen page on which one meeting, or one note to self, is recorded: the live
// recording with its clock, level meter and marks, the segments that capture checks start, and
// finishing (stop, the length checks, the processing options and the upload, or a draft).

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "api/models/meeting_template.h"
#include "api/models/team.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/recording/last_time_brief.h"
#include "features/recording_session.h"
#include "ui/navigator.h"

class Api;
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
template <typename T>
class ChipRow;
class LevelMeter;
class ProgressBar;
class TextField;
}  // namespace ui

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

  // The page that is recording now in the recording session found from `widget`, or null (a
  // "record" link brings it forward).
  static RecordingScreen* active(const QWidget* widget);

  // The clock's text for `seconds`: "07:05", and from an hour on "1:02:09".
  static QString clockFor(int seconds);

 private:
  friend class RecordingScreenTestPeer;

  // What ending the capture leaves (recording_screen.cpp).
  struct EndedCapture;

  QString _clock() const { return clockFor(_state.elapsedSec); }
  std::optional<QString> _marksFile() const;
  // The file that names the account the recording belongs to, written once capture has started.
  std::optional<QString> _ownerFile() const;

  QCoro::Task<> _start();
  QCoro::Task<> _loadTeams();
  // The service client of the window's application context.
  Api& _api() const;
  QCoro::Task<> _fetchTemplates();
  void _pickTeam(std::optional<QString> id);
  void _pickTemplate(std::optional<QString> id);
  void _toggleConsent();
  void _markMoment();
  // Advances the recording clock by one second (the ticker's step).
  void _tick();
  void _onLevel(double level);
  void _onWriteFailed();

  // The application's window is active again: capture is checked, and a paused one resumed.
  void _didResume();
  QCoro::Task<bool> _fileGrowing();
  QCoro::Task<bool> _startNewSegment();
  QCoro::Task<> _ensureCapturing();
  QCoro::Task<> _resumeVerified();
  // Marks a capture check or segment switch as running; the completer settles when it ends, also
  // when the page has gone meanwhile.
  Completer<bool> _beginSwitch();
  void _endSwitch();
  void _subscribeLevels();
  void _unsubscribeLevels();
  void _stopTimers();

  QCoro::Task<> _stopAndUpload();
  // A recording long enough to keep of which nothing reached the disk: the user is told, and the
  // service.
  void _tellNothingSaved(int elapsed, const EndedCapture& ended);
  // Whether a recording whose audio is short of its time (or was cut short by a full disk) is
  // kept: asked, and kept unless the user discards it; one whose audio covers its time is kept.
  QCoro::Task<bool> _keepPartialRecording(qint64 captured, int elapsed, bool storageFull);
  // Asks the processing options and sends the recording's `files`; the files go once it was
  // delivered (`deleteAll`), else they stay a draft.
  QCoro::Task<> _upload(QStringList files, int durationSec, std::function<void()> deleteAll);
  QCoro::Task<> _discard();
  // Leaves the page at once when capture has not started yet: nothing was recorded.
  void _leaveBeforeCapture();
  QCoro::Task<> _confirmExit();
  // Leaves the page while the upload runs: the recording is safe on disk and stays a draft
  // unless the upload still succeeds.
  void _leaveDuringUpload();
  // Stops the clock and the meter, lets a start or segment switch in flight end, stops capture
  // and forgets the journal; the capture is stopped and the journal cleared also when the page
  // goes meanwhile.
  QCoro::Task<EndedCapture> _endCapture();
  QStringList _currentSegments(const std::optional<QString>& stopped) const;
  void _close(RecordingOutcome outcome);
  // The page no longer records: it is no longer the session's recording page.
  void _leaveSession();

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
  // The line under the clock: starting, listening, paused, saving, sending.
  QString _hintText(const AppLocalizations& t) const;
  void _rebuildChips();

  // Shared with the page's coroutines, which may outlive the page.
  std::shared_ptr<MeetingCapture> _capture;
  // The app's recording session: the page that records, the templates, the uploads. Shared with
  // the page's coroutines, which may outlive the page.
  std::shared_ptr<RecordingSession> _session = AppContext::of(this).recording;
  QTimer* _ticker = nullptr;
  std::unique_ptr<CaptureSubscription> _levelSubscription;
  std::unique_ptr<CaptureSubscription> _writeFailureSubscription;
  // Completed when the capture check or segment switch in progress ends.
  std::optional<Completer<bool>> _switchSettled;
  // Completed when the start of capture in flight has its answer.
  std::optional<Completer<bool>> _startSettled;
  // The page's turn with the capture, from its confirmed start until its stop has answered (a
  // start that was not confirmed ends the turn itself).
  std::unique_ptr<CaptureTurn> _captureTurn;

  // widgets
  LevelCircle* _circle = nullptr;
  ui::LevelMeter* _meter = nullptr;
  ClockLabel* _clockLabel = nullptr;
  QLabel* _hint = nullptr;
  ui::TextField* _title = nullptr;
  ui::ChipRow<std::optional<QString>>* _teamChips = nullptr;      // a team's id, none for personal
  ui::ChipRow<std::optional<QString>>* _templateChips = nullptr;  // a template's id, none for the general one
  ConsentToggle* _consent = nullptr;
  QStackedWidget* _bottom = nullptr;
  ui::Button* _markButton = nullptr;
  ui::Button* _finishButton = nullptr;
  ui::ProgressBar* _progress = nullptr;
  QLabel* _progressText = nullptr;

  struct State {
    Options options;  // fixed for the page's life
    std::optional<QDateTime> startedAt;
    int elapsedSec = 0;
    bool paused = false;
    // A capture check or segment switch is running.
    bool switching = false;
    // The segment being written, and the ones before it.
    std::optional<QString> segmentPath;
    QStringList earlierSegments;
    int segmentNumber = 1;
    QList<int> marks;
    // Finish or discard has begun: the clock stands still and the upload row shows.
    bool finishing = false;
    double uploadProgress = 0;
    double level = 0;
    QList<double> levels;
    std::optional<QString> templateId;
    QList<qv::MeetingTemplate> templates;
    std::optional<QString> teamId;
    QList<qv::Team> teams;
    bool consentNoted = false;
    // The capture reported that the recording could not be written (a full disk).
    bool storageFull = false;
    // The recording is on its way to the service; leaving now keeps it as a draft.
    bool uploading = false;
    std::optional<RecordingOutcome> outcome;  // set once, when the page closes with one
  };
  State _state;
};

// Opens the recording page on `navigator` and answers how it closed. While a recording is
// running, the running page is brought forward instead and nothing new starts (NoValue).
QCoro::Task<RecordingOutcome> openRecordingScreen(Navigator* navigator, RecordingScreenOptions options = {});
