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
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/recording/last_time_brief.h"
#include "features/recording_session.h"
#include "store/unsent_recordings.h"
#include "ui/navigator.h"

class Api;
class AppLocalizations;
class CaptureSupervisor;
struct EndedCapture;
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

  QString _clock() const { return clockFor(_state.elapsedSec); }
  std::optional<QString> _marksFile() const;

  BoundTask<> _start();
  // The template and team chips' choices, fetched from the service.
  BoundTask<> _loadChoices();
  BoundTask<> _loadTeams();
  // The service client of the window's application context.
  Api& _api() const;
  BoundTask<> _fetchTemplates();
  void _pickTeam(std::optional<QString> id);
  void _pickTemplate(std::optional<QString> id);
  void _toggleConsent();
  // Writes the name and template chosen so far into the recording's owner's file, beside the
  // account it belongs to; false when that could not be done. A write that fails is told (once,
  // until one succeeds again) and tried again at the next change and at Finish.
  bool _saveChoices();
  void _markMoment();
  // Advances the recording clock by one second (the ticker's step).
  void _tick();
  void _onLevel(double level);
  void _onWriteFailed();

  // The application's window is active again: capture is checked, and a paused one resumed.
  void _didResume();
  // Capture had stopped and could not go on: the recording is paused, and the user told.
  void _onCaptureLost();
  void _stopTimers();

  BoundTask<> _stopAndUpload();
  // A recording long enough to keep of which nothing reached the disk: the user is told, and the
  // service, and the page closes.
  void _tellNothingSaved(int elapsed, const EndedCapture& ended);
  // Whether a recording whose audio is short of its time (or was cut short by a full disk) is
  // kept: asked, and kept unless the user discards it; one whose audio covers its time is kept.
  BoundTask<bool> _keepPartialRecording(qint64 captured, int elapsed, bool storageFull);
  // Asks the processing options and sends the recording's `files`; the files go once it was
  // delivered (`deleteAll`), else they stay a draft.
  BoundTask<> _upload(QStringList files, int durationSec, std::function<void()> deleteAll);
  void _showUploadProgress(double fraction);
  BoundTask<> _discard();
  // Leaves the page at once when capture has not started yet: nothing was recorded.
  void _leaveBeforeCapture();
  BoundTask<> _confirmExit();
  // Leaves the page while the upload runs: the recording is safe on disk and stays a draft
  // unless the upload still succeeds.
  void _leaveDuringUpload();
  // Stops the clock and the meter and ends the capture (CaptureSupervisor::end); the capture is
  // stopped and the journal cleared also when the page goes meanwhile.
  BoundTask<EndedCapture> _endCapture();
  void _close(RecordingOutcome outcome);
  // Closes the page and tells `text` on the page the user is left on, as that page's message; a
  // page that has closed already tells nothing.
  void _closeTelling(RecordingOutcome outcome, const QString& text);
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

  // The app's recording session: the page that records, the templates, the uploads. Shared with
  // the work that outlives the page (its capture's stop, its upload).
  std::shared_ptr<RecordingSession> _session = AppContext::of(this).recording;
  // The capture: its start, its checks and segments, its stop.
  CaptureSupervisor* _supervisor = nullptr;
  QTimer* _ticker = nullptr;
  // Writes the name a moment after the user stops typing it.
  QTimer* _choicesSaver = nullptr;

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
    // The identity that capture started under: the recording's owner, unless its owner's file names
    // another (an account that signed in meanwhile took over an anonymous recording).
    RecordingOwner owner;
    // The owner's file, or the marks file, could not be written the last time it was.
    bool ownerUnsaved = false;
    bool marksUnsaved = false;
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

// Home's row of a recording that could not be finished. Finishes it now from the tracks it left,
// listed among `session`'s recoveries meanwhile (as at a start); it becomes a draft once whole.
QCoro::Task<> finishUnfinishedRecording(std::shared_ptr<RecordingSession> session, QString first);
// Deletes everything a recording that could not be finished left: its segments' raw tracks and
// what a mixdown left beside them, its segment files, its marks and its owner; false when a track
// or the main file stays.
bool deleteUnfinishedRecording(const QString& mainFile);
