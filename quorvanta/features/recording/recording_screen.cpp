#include "features/recording/recording_screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

#include "api/api.h"
#include "api/uploads_in_flight.h"
#include "core/async.h"
#include "core/bound_call.h"
#include "features/recording/capture_supervisor.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_files.h"
#include "features/recording/recording_recovery.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/kestrune.h"
#include "platform/notifications.h"
#include "platform/platform_name.h"
#include "store/pref_keys.h"
#include "store/recording_journal.h"
#include "store/sent_recordings.h"
#include "store/unsent_recordings.h"
#include "ui/kit.h"

namespace {

constexpr int kMaxLevels = 36;
// The name is written beside the recording this long after the last key typed in it.
constexpr int kNameSavedAfterMs = 500;
// What becomes of the recording, asked when it is left or when part of it was not captured.
enum class Keep { Discard, Save };

// A recording stopped before this many seconds is dropped: nothing worth sending was said yet.
constexpr int kShortestKeptSec = 3;
// From this many seconds on, a recording whose audio covers much less than the clock ran (a
// microphone that went quiet, a device that failed) is asked about before it is sent.
constexpr int kPartCheckedFromSec = 60;
// The share of the clock's time the audio must cover for such a recording to go unasked.
constexpr double kLeastCapturedShare = 0.6;

// What a start that capture refused tells the user, by what failed: the disk (its write probe
// found no room), the audio devices, or, when that is not known, either.
QString startRefusal(const AppLocalizations& t, std::optional<CaptureFailure> failure) {
  switch (failure.value_or(CaptureFailure::unknown)) {
    case CaptureFailure::noRoom: return t.couldNotStartNoRoom();
    case CaptureFailure::device: return t.couldNotStartAudioDevice();
    default: return t.couldNotStartRecording();
  }
}

// What a start tells the user when the recordings folder cannot be made: the folder (or the file in
// its way) and why.
QString folderRefusal(const AppLocalizations& t, const FolderFailure& failure) {
  const QString path = isolate(failure.path);
  switch (failure.problem) {
    case FolderProblem::TakenByFile: return t.couldNotStartFolderIsFile(path);
    case FolderProblem::ReadOnly: return t.couldNotStartFolderReadOnly(path);
    case FolderProblem::NoRoom: return t.couldNotStartNoRoom();
    case FolderProblem::Other: break;
  }
  return t.couldNotStartFolderFailed(path);
}

// What a failed upload tells the user, by what failed; the recording is kept as a draft either way.
QString draftKeptText(const AppLocalizations& t, const ApiError& error) {
  const auto* answered = dynamic_cast<const ApiException*>(&error);
  if (answered && answered->statusCode == 413) return t.uploadFailedTooLarge();
  switch (error.kind) {
    case ErrorKind::network: return t.noConnectionDraftSaved();
    case ErrorKind::unauthorized: return t.uploadFailedSignInExpired();
    case ErrorKind::server: return t.uploadFailedServiceError();
    // An answer of success that is no meeting: something between this computer and the service
    // answered in its place.
    case ErrorKind::badAnswer: return t.uploadFailedNotTheService();
    default: return t.uploadFailedRefused();
  }
}

// What a recording whose WAV could not be written at Finish tells the user, by what the stop failed
// of: the disk's room, or the writing of the file (a folder that became read-only, a file another
// program holds). Its tracks are kept either way.
QString keptUnfinishedText(const AppLocalizations& t, std::optional<CaptureFailure> failure) {
  return failure == CaptureFailure::noRoom ? t.recordingKeptDiskFull() : t.recordingKeptNotWritten();
}

// The identity that the service client speaks for now, as a recording's owner's file names it.
RecordingOwner ownerNow(const ServiceSession& identity) {
  return RecordingOwner{identity.userId().value_or(QString()), identity.email().value_or(QString()),
                        identity.anonymous().value_or(false)};
}

// The service's templates, kept in the session for the pages after this one; not bound to the
// page, so that a page left meanwhile still keeps them.
QCoro::Task<QList<qv::MeetingTemplate>> fetchTemplates(Api& api, std::shared_ptr<RecordingSession> session) {
  QList<qv::MeetingTemplate> templates = co_await api.settings().getTemplates();
  session->keepTemplates(templates);
  co_return templates;
}

// How sending a recording ended: the error it failed with (none: the service has it), and the
// upload's registration, held until the page has told the user and closed.
struct SentRecording {
  std::exception_ptr failure;
  std::unique_ptr<UploadInFlight> upload;
};

// What a failed upload tells the user, by the error it failed with.
QString uploadFailureText(const AppLocalizations& t, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) { return draftKeptText(t, e); } catch (const FileError&) {
    return t.uploadFailedFileUnreadable();
  }
}

// Sends the recording's `main` file; once the service has it, its files go (`deleteAll`). Not bound
// to the page: the upload goes on when the page is left, and the files stay as a draft unless it
// succeeds. Should the upload fail, the draft stays the identity's that started it, with the name
// and template chosen on the page (written beside it before the stop); the home screen shows the
// upload's progress on the draft's row once the page was left, and never starts a second one. Once
// it is sent, `notifications` asks for the permission to notify (once).
QCoro::Task<SentRecording> sendRecording(Api& api, Notifications& notifications,
                                         std::shared_ptr<RecordingSession> session, QString main, UploadFields fields,
                                         ProcessingOptions options, std::function<void(double)> onProgress,
                                         std::function<void()> deleteAll) {
  UploadsInFlight& uploads = session->uploads();
  const auto progress = [main, &uploads, onProgress](qint64 sent, qint64 total) {
    if (total <= 0) return;
    uploads.setProgress(main, double(sent) / double(total));
    onProgress(double(sent) / double(total));
  };
  SentRecording sent{nullptr, std::make_unique<UploadInFlight>(uploads, main)};
  try {
    co_await api.upload().uploadMeeting(main, progress, options.language, options.tier, fields);
  } catch (const ApiError&) { sent.failure = std::current_exception(); } catch (const FileError&) {
    sent.failure = std::current_exception();
  }
  if (sent.failure) co_return sent;
  // The files go before the page closes, so the home screen never lists them as a draft; marked
  // sent first, they are not listed (nor sent again) should they stay.
  markRecordingSent(main);
  sent.upload->delivered();
  deleteAll();
  try {
    co_await notifications.ensurePermission();
  } catch (const std::exception&) {
    // Each notification service fails in its own way (none on this computer, no permission to
    // ask): the upload stands.
  }
  co_return sent;
}

}  // namespace

RecordingScreen* RecordingScreen::active(const QWidget* widget) {
  return qobject_cast<RecordingScreen*>(AppContext::of(widget).recording->activePage());
}

QCoro::Task<RecordingOutcome> openRecordingScreen(Navigator* navigator, RecordingScreenOptions options) {
  if (RecordingScreen* running = RecordingScreen::active(navigator)) {
    // The recorder never closes by itself: a second request shows the one that runs.
    if (auto* stack = Navigator::of(running)) stack->setCurrentWidget(running);
    running->activateWindow();
    co_return RecordingOutcome::NoValue;
  }
  auto* page = new RecordingScreen(std::move(options));
  const std::optional<RecordingOutcome> closed = co_await navigator->push(page);
  co_return closed.value_or(RecordingOutcome::NoValue);
}

RecordingScreen::RecordingScreen(Options options, QWidget* parent)
    : ResultPage<RecordingOutcome>(parent), _supervisor(new CaptureSupervisor(_session, this)) {
  // The drafts' automatic retry waits while the page is open.
  _session->pageOpened(this);
  connect(_supervisor, &CaptureSupervisor::level, this, &RecordingScreen::_onLevel);
  connect(_supervisor, &CaptureSupervisor::writeFailed, this, &RecordingScreen::_onWriteFailed);
  connect(_supervisor, &CaptureSupervisor::captureLost, this, &RecordingScreen::_onCaptureLost);
  connect(_supervisor, &CaptureSupervisor::resumed, this, [this] {
    _state.paused = false;
    _refresh();
  });
  connect(_supervisor, &CaptureSupervisor::notResumed, this,
          [this] { ui::showMessage(this, l10n(this)->couldNotRestartMic()); });
  _state.options = std::move(options);
  if (_state.options.selfMode) _state.templateId = QStringLiteral("self");
  if (_session->templates()) _state.templates = *_session->templates();
  _build();
  _choicesSaver = new QTimer(this);
  _choicesSaver->setSingleShot(true);
  _choicesSaver->setInterval(kNameSavedAfterMs);
  connect(_choicesSaver, &QTimer::timeout, this, [this] { _saveChoices(); });
  connect(_title, &ui::TextField::textChanged, _choicesSaver, qOverload<>(&QTimer::start));
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) _didResume();
  });
  // Capture starts once the page is placed (openRecordingScreen pushes it at once): a start that
  // fails before its first wait then closes a page that is shown, and its message shows where the
  // user goes back to.
  QTimer::singleShot(0, this, [this] { spawn(_start()); });
  if (!_state.options.selfMode) spawn(_loadChoices());
}

RecordingScreen::~RecordingScreen() {
  _leaveSession();
  _stopTimers();
}

void RecordingScreen::_leaveSession() { _session->pageClosed(this); }

Api& RecordingScreen::_api() const { return *AppContext::of(this).api; }

BoundTask<> RecordingScreen::_loadChoices() {
  if (!_session->templates()) co_await _fetchTemplates();
  co_await _loadTeams();
}

BoundTask<> RecordingScreen::_fetchTemplates() {
  const auto templates = co_await attempt(fetchTemplates(_api(), _session));
  // No template chips (an answer of the wrong shape neither); the next page tries again.
  if (!templates) co_return;
  _state.templates = *templates;
  _rebuildChips();
}

BoundTask<> RecordingScreen::_loadTeams() {
  const auto teams = co_await attempt(_api().teams().listTeams());
  if (!teams) co_return;  // No team chips, for an answer of the wrong shape too.
  const auto stored = prefs::recordTeamId.get();
  _state.teams = *teams;
  _state.teamId.reset();
  for (const auto& team : _state.teams)
    if (stored && team.id == *stored) _state.teamId = stored;
  _rebuildChips();
}

void RecordingScreen::_pickTeam(std::optional<QString> id) {
  _state.teamId = id;
  _refresh();
  if (id)
    prefs::recordTeamId.set(*id);
  else
    prefs::recordTeamId.remove();
  Prefs::sync();
}

void RecordingScreen::_pickTemplate(std::optional<QString> id) {
  _state.templateId = std::move(id);
  _refresh();
  _saveChoices();
}

void RecordingScreen::_toggleConsent() {
  _state.consentNoted = !_state.consentNoted;
  _refresh();
}

BoundTask<> RecordingScreen::_start() {
  // Until the start answers, the page says that the recording is starting.
  const std::optional<CaptureStart> answer = co_await _supervisor->start();
  // Left while capture was starting: the page has gone already, and what started is stopped.
  if (!answer) co_return;
  if (!answer->started) {
    const auto t = l10n(this);
    _closeTelling(RecordingOutcome::Discarded,
                  answer->noFolder ? folderRefusal(*t, *answer->noFolder) : startRefusal(*t, answer->refusal));
    co_return;
  }
  _state.startedAt = QDateTime::currentDateTime();
  // Without the journal a crash is still recovered from the tracks on disk, but it would not be
  // reported as an interrupted recording: the user hears of it now.
  const QString segment = *_supervisor->segmentPath();
  if (!markRecordingStarted(segment, _state.startedAt)) ui::showMessage(this, l10n(this)->crashProtectionNotSaved());
  // The recording is the account's that makes it from its first second: cut off by a crash, it
  // still waits for that account, whichever signs in next. The name and template go into the same
  // file as they are chosen. Without an identity yet, the recording goes to the first account that
  // lists or sends it, as one from before these files. Its owner is noted as due first: left
  // without the file (the write fails, or the program ends before it), it is sent nowhere without
  // the user's say. (A note the preferences cannot keep is told with the journal above.)
  expectRecordingOwner(segment);
  _state.owner = ownerNow(_api().session());
  _saveChoices();
  _ticker = new QTimer(this);
  connect(_ticker, &QTimer::timeout, this, &RecordingScreen::_tick);
  _ticker->start(1000);
  _supervisor->listenToLevels();
  _refresh();
}

void RecordingScreen::_tick() {
  if (_state.paused || _state.finishing) return;
  ++_state.elapsedSec;
  _refresh();
}

void RecordingScreen::_onLevel(double level) {
  if (_state.finishing) return;  // the recording has stopped: no live level
  _state.level = level;
  _state.levels.append(_state.paused ? 0.0 : level);
  while (_state.levels.size() > kMaxLevels) _state.levels.removeFirst();
  _refresh();
}

void RecordingScreen::_onWriteFailed() {
  if (_state.storageFull || _state.finishing) return;
  _state.storageFull = true;
  // What was written stays and is kept at Finish; the rest of the recording is lost.
  ui::showMessage(this, l10n(this)->storageFullWhileRecording());
}

void RecordingScreen::_stopTimers() {
  if (_ticker) _ticker->stop();
  _supervisor->stopListeningToLevels();
}

QString RecordingScreen::clockFor(int seconds) {
  const int h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  if (h == 0) return two(m) + QLatin1Char(':') + two(s);
  return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

std::optional<QString> RecordingScreen::_marksFile() const { return _supervisor->marksFile(); }

bool RecordingScreen::_saveChoices() {
  _choicesSaver->stop();
  const std::optional<QString> segment = _supervisor->segmentPath();
  // Before capture has started there is no recording to write beside: its start writes them.
  if (!_state.startedAt || !segment) return true;
  const QString main = recordingBase(*segment) + QStringLiteral(".wav");
  // The identity the file names stays; where it names none (or cannot be read, or is not there),
  // the one capture started under, or the one that sends it now when none was known then.
  const OwnerRecord record = readOwnerRecord(main);
  RecordingOwner owner = _state.owner.namesIdentity() ? _state.owner : ownerNow(_api().session());
  if (record.state == OwnerRecord::State::Read && record.owner.namesIdentity()) owner = record.owner;
  owner.title = _title->text().trimmed();
  owner.templateName = _state.templateId.value_or(QString());
  const bool saved = writeRecordingOwner(main, owner);
  if (!saved && !_state.ownerUnsaved)
    ui::showMessage(
        this, l10n(this)->recordingOwnerNotSaved(isolate(QDir::toNativeSeparators(QFileInfo(main).absolutePath()))));
  _state.ownerUnsaved = !saved;
  return saved;
}

void RecordingScreen::_markMoment() {
  if (_state.paused || _state.finishing || !_state.startedAt) return;
  const int second = _state.elapsedSec;
  if (!_state.marks.isEmpty() && second - _state.marks.last() <= 4) return;
  _state.marks.append(second);
  _refresh();
  // A failed write keeps the mark in memory; a live upload sends it from there, and Finish writes it
  // again before the stop.
  if (auto path = _marksFile()) _state.marksUnsaved = !writeMarksFile(*path, _state.marks);
}

void RecordingScreen::_didResume() {
  if (_state.finishing || !_state.startedAt) return;
  if (_state.paused)
    spawn(_supervisor->resumeVerified());
  else
    spawn(_supervisor->ensureCapturing());
}

void RecordingScreen::_onCaptureLost() {
  _state.paused = true;
  _refresh();
  ui::showMessage(this, l10n(this)->pausedTapResume());
}

BoundTask<EndedCapture> RecordingScreen::_endCapture() {
  _stopTimers();
  _state.finishing = true;
  // Nothing is listened to any more: the meter shows no live level.
  _state.level = 0;
  _state.levels.clear();
  _refresh();
  co_return co_await _supervisor->end();
}

void RecordingScreen::_leaveBeforeCapture() {
  // Nothing was recorded: the page goes at once; a start that answers later is stopped.
  _stopTimers();
  _state.finishing = true;
  _supervisor->callOff();
  _close(RecordingOutcome::Discarded);
}

BoundTask<> RecordingScreen::_stopAndUpload() {
  if (_state.finishing) co_return;
  if (!_state.startedAt) {
    _leaveBeforeCapture();
    co_return;
  }
  _state.uploadProgress = 0;
  const int elapsed = _state.elapsedSec;  // the clock stands still from here on
  // What the user typed and chose is on disk before the stop, which may fail and leave the
  // recording to be finished and sent at the next start.
  _saveChoices();
  if (const auto marks = _marksFile(); marks && _state.marksUnsaved)
    _state.marksUnsaved = !writeMarksFile(*marks, _state.marks);
  const EndedCapture ended = co_await _endCapture();
  // The page is still there: one that went meanwhile left what is on disk as an unsent draft.

  QStringList files;
  for (const QString& path : ended.segments)
    if (QFileInfo::exists(path)) files.append(path);
  const auto deleteAll = [files, marks = ended.marksFile, owner = ended.ownerFile] {
    for (const QString& path : files) deleteQuietly(path);
    if (marks) deleteQuietly(*marks);
    if (owner) deleteQuietly(*owner);
  };

  auto t = l10n(this);
  if (ended.unmixed) {
    // The WAV could not be written (not even into the tracks' own space, when the disk was full):
    // every file of the recording stays as it is, marks and owner included, and none of it is sent
    // without the rest; the next start finishes it. The user hears what failed.
    // Home lists it from now on as not finished yet, with why.
    _session->recoveries().failed(ended.segments.last(), ended.failure == CaptureFailure::noRoom
                                                             ? UnfinishedWhy::NoRoom
                                                             : UnfinishedWhy::CannotWrite);
    _closeTelling(RecordingOutcome::Saved, keptUnfinishedText(*t, ended.failure));
    co_return;
  }
  if (files.isEmpty() || elapsed < kShortestKeptSec) {
    deleteAll();
    if (files.isEmpty() && elapsed >= kShortestKeptSec)
      _tellNothingSaved(elapsed, ended);
    else
      _close(RecordingOutcome::Discarded);
    co_return;
  }

  const qint64 captured = capturedSeconds(files);
  const bool storageFull = ended.cutShort || _state.storageFull;
  // The disk had no room for the WAV beside the tracks, and it went into their space: the
  // recording is whole, and the next one needs room.
  if (ended.mixedInPlace && !storageFull) ui::showMessage(this, t->recordingSavedDiskFull());
  if (!co_await _keepPartialRecording(captured, elapsed, storageFull)) {
    deleteAll();
    _close(RecordingOutcome::Discarded);
    co_return;
  }
  // A recording cut short by a full disk lasts as long as the audio kept, not as the clock ran.
  co_await _upload(files, storageFull ? int(captured) : elapsed, deleteAll);
}

void RecordingScreen::_tellNothingSaved(int elapsed, const EndedCapture& ended) {
  // A recording long enough to keep of which nothing could be saved is never dropped silently:
  // the user hears what happened, and the service that it happened.
  const QJsonObject context{{QStringLiteral("platform"), platformName()},
                            {QStringLiteral("duration_sec"), elapsed},
                            {QStringLiteral("segments"), int(ended.segments.size())},
                            {QStringLiteral("stopped"), ended.stopped}};
  _api().session().reportClientEvent(QStringLiteral("recording_lost"),
                                     QStringLiteral("no audio of a finished recording reached the disk"), context);
  _closeTelling(RecordingOutcome::Discarded, l10n(this)->recordingNothingSaved());
}

BoundTask<bool> RecordingScreen::_keepPartialRecording(qint64 captured, int elapsed, bool storageFull) {
  // Less audio than time, or a capture that lost its end to a failed write: ask first.
  if (!storageFull && (elapsed < kPartCheckedFromSec || captured >= kLeastCapturedShare * elapsed)) co_return true;
  auto t = l10n(this);
  auto* dialog = new ui::ResultDialog<Keep>(this);
  dialog->setTitle(t->partNotCapturedTitle());
  // A full disk, not the microphone, is what cut the recording short.
  dialog->setText(storageFull
                      ? t->storageFullWhileRecording()
                      : t->partNotCapturedBody(int(std::ceil(captured / 60.0)), int(std::ceil(elapsed / 60.0))));
  dialog->addButton(t->discard(), Keep::Discard);
  auto* save = dialog->addButton(t->saveWhatWeHave(), Keep::Save, ui::Button::Variant::Filled);
  save->setAccent(true);
  // Dismissed, the question leaves the recording as it is: it is sent.
  const std::optional<Keep> answer = co_await dialog->exec();
  co_return answer != Keep::Discard;
}

BoundTask<> RecordingScreen::_upload(QStringList files, int durationSec, std::function<void()> deleteAll) {
  const ProcessingOptions options = co_await askProcessingOptions(this);
  UploadFields fields;
  fields.extraParts = files.mid(1);
  fields.durationSec = durationSec;
  fields.startedAt = _state.startedAt;
  fields.parentId = _state.options.parentId;
  fields.title = _title->text();
  fields.templateName = _state.templateId;
  fields.consentNoted = _state.consentNoted;
  fields.teamId = _state.teamId;
  fields.marks = _state.marks;
  _state.uploading = true;
  _refresh();
  // The upload may report after the page has gone.
  const auto progress = boundTo(this, [this](double fraction) { _showUploadProgress(fraction); });
  const SentRecording sent =
      co_await sendRecording(_api(), *AppContext::of(this).notifications, _session, files.first(), std::move(fields),
                             options, progress, std::move(deleteAll));
  if (!sent.failure) {
    _close(RecordingOutcome::Saved);
    co_return;
  }
  _closeTelling(RecordingOutcome::Saved, uploadFailureText(*l10n(this), sent.failure));
}

void RecordingScreen::_showUploadProgress(double fraction) {
  _state.uploadProgress = fraction;
  _refresh();
}

void RecordingScreen::_leaveDuringUpload() {
  if (!_state.uploading || _state.outcome) return;
  // The upload goes on: should it succeed the files go, else they stay as a draft.
  _closeTelling(RecordingOutcome::Saved, l10n(this)->uploadGoesOn());
}

BoundTask<> RecordingScreen::_discard() {
  if (_state.finishing) co_return;
  if (!_state.startedAt) {
    _leaveBeforeCapture();
    co_return;
  }
  const EndedCapture ended = co_await _endCapture();
  for (const QString& path : ended.segments) deleteQuietly(path);
  for (const auto& beside : {ended.marksFile, ended.ownerFile})
    if (beside) deleteQuietly(*beside);
  _close(RecordingOutcome::Discarded);
}

BoundTask<> RecordingScreen::_confirmExit() {
  if (_state.finishing) {
    // Once the recording is on its way, leaving needs no question.
    _leaveDuringUpload();
    co_return;
  }
  if (!_state.startedAt) {
    // Nothing has been recorded: nothing to ask.
    _leaveBeforeCapture();
    co_return;
  }
  auto t = l10n(this);
  auto* dialog = new ui::ResultDialog<Keep>(this);
  dialog->setTitle(t->stopRecordingTitle());
  dialog->setText(t->stopRecordingBody());
  dialog->addCancelButton(t->cancel());
  auto* discard = dialog->addButton(t->discard(), Keep::Discard);
  discard->setColors(QColor(), ui::Theme::scheme().error());
  auto* save = dialog->addButton(t->stopAndSave(), Keep::Save, ui::Button::Variant::Filled);
  save->setAccent(true);
  const std::optional<Keep> answer = co_await dialog->exec();
  if (answer == Keep::Save)
    co_await _stopAndUpload();
  else if (answer == Keep::Discard)
    co_await _discard();
}

void RecordingScreen::_closeTelling(RecordingOutcome outcome, const QString& text) {
  // A page that has closed already says nothing more: what it would tell is no longer so.
  if (_state.outcome) return;
  auto* navigator = qobject_cast<Navigator*>(parentWidget());
  _close(outcome);
  // The message becomes that of the page shown now, and goes when that page is left in turn (for
  // the next recording page, which tells only its own state).
  QWidget* shown = navigator ? navigator->currentWidget() : nullptr;
  ui::showMessage(shown ? shown : parentWidget() ? parentWidget() : this, text);
}

void RecordingScreen::_close(RecordingOutcome outcome) {
  if (_state.outcome) return;
  _state.outcome = outcome;
  // However the page goes, it records no longer: a record link opens a new one, and the drafts are
  // retried by themselves again.
  _leaveSession();
  finish(outcome);
}

QCoro::Task<> finishUnfinishedRecording(std::shared_ptr<RecordingSession> session, QString first) {
  co_await recoverRecording(std::move(session), std::move(first));
}

bool deleteUnfinishedRecording(const QString& mainFile) {
  bool tracksGone = true;
  for (const QString& segment : segmentsWithUnmixedTracks(mainFile)) {
    const QString base = recordingBase(segment);
    for (const char* beside : {".system.pcm", ".mic.pcm", ".mixing"})
      if (!QFile::remove(base + QLatin1String(beside)) && QFileInfo::exists(base + QLatin1String(beside)))
        tracksGone = false;
    QFile::remove(segment + QStringLiteral(".part"));
  }
  return deleteRecordingFiles(mainFile) && tracksGone;
}
