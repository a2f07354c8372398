/*
 * Runs one meeting's page against the service. _load() fetches the meeting, then the meeting list
 * and talk shares while they are still lacking, and ends by trying the automatic translation;
 * results land in `_state` and a refresh() follows. Requests can overlap, so counters decide which
 * answer counts: `loadsStarted` and `lastApplied` for loads, `translationGen` for translations.
 * Corrections to words, names or terms are sent to the service and then loaded back, not patched
 * into the local copy. Timers repeat the load while the meeting is absent or processing.
 */
#include "features/meeting/detail/detail_screen.h"

#include "api/api.h"
#include "api/errors.h"
#include "core/async.h"
#include "core/json_util.h"
#include "features/app_context.h"
#include "features/meeting/detail/detail_actions.h"
#include "features/meeting/detail/detail_model.h"
#include "features/meeting/detail/detail_sheets.h"
#include "features/meeting/detail/meeting_thread.h"
#include "features/meeting/edit/edit_minutes_screen.h"
#include "features/meeting/edit/fix_term_sheet.h"
#include "features/meeting/player/playing_segment.h"
#include "features/people/participants_sheet.h"
#include "features/people/person_picker_sheet.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "ui/kit.h"
#include "ui/on_view.h"

namespace {

constexpr int kReloadMs = 5000;
constexpr int kTickMs = 1000;

// No meeting yet reads as Unknown, which is neither Processing nor Ready, so callers can compare
// without checking for a meeting first.
qv::MeetingStatus statusOf(const std::optional<qv::Meeting>& meeting) {
  return meeting ? meeting->status : qv::MeetingStatus::Unknown;
}

// Sends the account's preferred language; a failure is not reported.
QCoro::Task<> sendPreferredLanguage(Api& api, QString language) {
  AccountUpdate update;
  update.preferredLanguage = language;
  try {
    co_await api.account().updateMe(update);
  } catch (const ApiError&) {}
}

}  // namespace

DetailScreen::DetailScreen(QString meetingId, std::optional<TaskFocus> focus, QWidget* parent)
    : Page(parent), _meetingId(std::move(meetingId)), _focusTask(std::move(focus)) {
  // Set before the first refresh: the processing estimate counts from here when the meeting has no
  // start of its own.
  _state.openedAt = QDateTime::currentDateTimeUtc();
  _build();

  _state.pastel = prefs::speakerPastel.get();

  _reloadTimer.setInterval(kReloadMs);
  connect(&_reloadTimer, &QTimer::timeout, this, [this] {
    // A missing meeting is loaded again too; this is how a failed first load recovers.
    if (!_state.meeting || statusOf(_state.meeting) == qv::MeetingStatus::Processing) spawn(_load());
  });
  _tickTimer.setInterval(kTickMs);
  // No request is made here. The redraw alone lets the elapsed time and the estimate move between
  // two loads.
  connect(&_tickTimer, &QTimer::timeout, this, [this] {
    if (statusOf(_state.meeting) == qv::MeetingStatus::Processing && isVisible()) refresh();
  });
  _onView = new ui::OnView(this, [this] { _manageTimers(); });

  refresh();
  spawn(_load());
}

// A widget without a parent is outside Qt's ownership tree and would leak. Once it has a parent,
// that parent deletes it.
DetailScreen::~DetailScreen() {
  // The participants row, while the minutes have not taken it in.
  if (_participants && !_participants->parentWidget()) delete _participants.data();
}

bool DetailScreen::_isProcessing() const { return statusOf(_state.meeting) == qv::MeetingStatus::Processing; }

bool DetailScreen::_hasAudio() const { return _state.meeting && _state.meeting->hasAudio && !_state.audioGone; }

QList<qv::MeetingSummary> DetailScreen::_thread() const {
  if (!_state.meetings) return {};
  return meetingThread(*_state.meetings, _meetingId);
}

Api& DetailScreen::_api() const { return *AppContext::of(this).api; }

// ---- loading ------------------------------------------------------------------------------------

BoundTask<> DetailScreen::_load() {
  // Numbered at the start, not on arrival. If load 3 is answered before load 2, `lastApplied` is 3
  // and the answer to 2 is dropped, so a slow request can't bring back old words or names.
  const int seq = ++_state.loadsStarted;
  qv::Meeting loaded;
  try {
    loaded = co_await _api().meetings().getMeeting(_meetingId);
  } catch (const ApiError&) {
    co_return;  // an answer of the wrong shape counts as a failed load: the next tick tries again
  }
  // Loads overlap (the timer, a fix, a rename): an answer older than the one shown is dropped.
  if (seq < _state.lastApplied) co_return;
  _state.lastApplied = seq;
  const bool ready = loaded.status == qv::MeetingStatus::Ready;
  // The focus is applied once, on the first ready load, even when no segment is found. Later loads
  // would otherwise keep pulling the reader back to the task.
  if (!_state.focusApplied && _focusTask && ready) {
    _state.focusApplied = true;
    _state.focusSegment = focusSegment(loaded, _focusTask->idx, _focusTask->task);
    _state.scrollPending = _state.focusSegment;
  }
  // Read out here because `loaded` is moved from on the next line.
  const std::optional<double> eta = loaded.etaSeconds;
  _state.meeting = std::move(loaded);
  ++_state.meetingGen;
  _state.etaSeconds = eta;
  // The arrival time goes with the estimate so that it can be counted down; without an estimate
  // both are cleared.
  _state.etaAt = eta ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt;
  refresh();

  // A failed list request leaves `meetings` unset, so the next ready load asks again.
  if (ready && !_state.meetings) {
    std::optional<QList<qv::MeetingSummary>> list;
    try {
      list = co_await _api().meetings().listMeetings();
    } catch (const ApiError&) {}
    // Checked again after the wait, since an overlapping load may have filled the list meanwhile.
    // Only the load that fills it goes on to the review prompt.
    if (list && !_state.meetings) {
      _state.meetings = std::move(list);
      refresh();
      spawn(detail_actions::maybeRequestReview(this));
    }
  }
  if (ready && _state.talkShares.isEmpty()) {
    std::optional<QList<qv::TalkShare>> shares;
    try {
      shares = co_await _api().minutes().getInsights(_meetingId);
    } catch (const ApiError&) {}
    if (shares) {
      _state.talkShares = *shares;
      refresh();
    }
  }
  // Started after each load that gets this far; the guard inside keeps it to a single attempt.
  spawn(_autoApplyLanguage());
}

void DetailScreen::reload() { spawn(_load()); }

void DetailScreen::setMeeting(const qv::Meeting& meeting) {
  _state.meeting = meeting;
  ++_state.meetingGen;
  refresh();
}

// ---- languages ----------------------------------------------------------------------------------

void DetailScreen::_setTranslation(std::optional<QString> language, std::optional<qv::MeetingTranslation> translation) {
  // Language and translation change together, and the raised generation makes a translation still
  // on its way stale. Clearing counts as well: an answer requested at generation 4 is dropped once
  // a clear has made it 5.
  _state.viewLanguage = std::move(language);
  _state.translation = std::move(translation);
  ++_state.translationGen;
}

BoundTask<> DetailScreen::_autoApplyLanguage() {
  // Before the meeting is ready this returns without setting the flag, so loads during processing
  // don't use up the one attempt.
  if (_state.autoLanguageTried || _state.viewLanguage || statusOf(_state.meeting) != qv::MeetingStatus::Ready)
    co_return;
  // Set before the request goes out, so that an overlapping load doesn't send a second one.
  _state.autoLanguageTried = true;
  const MinutesLanguage preferred = preferredLanguage();
  // The guard let only a Ready status through, and that implies a meeting is present.
  const QJsonValue language = _state.meeting->minutes ? _state.meeting->minutes->language : QJsonValue();
  if (!needsTranslation(language, preferred)) co_return;
  const QString wanted = *preferred.name;
  // The generation is read, not raised: the automatic attempt never displaces a choice made by
  // hand, while such a choice makes it stale.
  const int gen = _state.translationGen;
  _state.translating = true;
  refresh();
  try {
    qv::MeetingTranslation answer = co_await _api().minutes().translateMeeting(_meetingId, wanted);
    // A language picked meanwhile wins over this one.
    if (gen == _state.translationGen) _setTranslation(wanted, answer);
  } catch (const ApiError&) {}  // the automatic attempt fails without a word
  _state.translating = false;
  refresh();
}

BoundTask<> DetailScreen::_pickLanguage() {
  const std::optional<MinutesLanguage> choice = co_await showLanguageSheet(this, _state.viewLanguage);
  if (!choice) co_return;
  // The choice stands for the automatic translation too: a load still on its way ends by trying
  // that, and would otherwise ask for the language just picked a second time.
  _state.autoLanguageTried = true;
  prefs::preferredLanguage.set(choice->text());
  // Not awaited, so the translation doesn't wait for the account to be updated.
  spawn(sendPreferredLanguage(_api(), choice->text()));
  co_await _applyLanguage(*choice);
}

BoundTask<> DetailScreen::_applyLanguage(MinutesLanguage language) {
  // The original needs no request. Clearing still raises the generation, so a translation under
  // way can't reappear afterwards.
  if (language.isAsSpoken()) {
    _setTranslation(std::nullopt, std::nullopt);
    refresh();
    co_return;
  }
  const QString choice = *language.name;
  // Raised at once, so the latest pick wins whatever order the answers come in. With picks
  // numbered 1 and 2, the answer to 1 finds the counter at 2 and is ignored.
  const int gen = ++_state.translationGen;
  _state.translating = true;
  refresh();
  bool failed = false;
  try {
    qv::MeetingTranslation answer = co_await _api().minutes().translateMeeting(_meetingId, choice);
    if (gen == _state.translationGen) _setTranslation(choice, answer);
  } catch (const ApiError&) { failed = true; }
  if (failed) ui::showMessage(this, l10n(this)->translationFailed());
  _state.translating = false;
  refresh();
}

// ---- transcript ---------------------------------------------------------------------------------

BoundTask<> DetailScreen::_fixSegment(int index) {
  // The sheet quotes the meeting's own words, also while a translation is shown: they are what a
  // fix of the words edits.
  const QList<qv::Segment> own = meeting().segments;
  if (index < 0 || index >= own.size()) co_return;
  const auto what = co_await showSegmentFixSheet(this, own[index].text);
  if (!what) co_return;
  if (*what == SegmentFix::Words)
    co_await _fixWords(index);
  else
    co_await _fixSpeaker(index);
}

BoundTask<> DetailScreen::_fixWords(int index) {
  // The meeting's own words, also while a translation is shown: the fix edits the original.
  const QList<qv::Segment> own = meeting().segments;
  // Checked anew, because a load may have replaced the segments while the previous sheet was open.
  if (index < 0 || index >= own.size()) co_return;
  const QString original = own[index].text;
  const std::optional<QString> text = co_await askSegmentWords(this, original);
  // Closing the sheet, emptying the text or leaving it unchanged sends nothing.
  if (!text || text->isEmpty() || *text == original) co_return;
  co_await _sendSegmentFix(index, *text, std::nullopt);
}

BoundTask<> DetailScreen::_sendSegmentFix(int index, std::optional<QString> text, std::optional<QString> speaker) {
  try {
    co_await _api().minutes().editSegment(_meetingId, index, text, speaker);
    // Awaited so that the message appears with the corrected text. _load() handles its own
    // ApiError, so the message confirms the edit even when the reload fails.
    co_await _load();
    ui::showMessage(this, l10n(this)->fixed());
  } catch (const ApiException& e) { ui::showMessage(this, errorText(e)); }
}

BoundTask<> DetailScreen::_fixSpeaker(int index) {
  // One copy supplies the labels, names and current speaker, so the candidates all come from the
  // same load.
  const qv::Meeting m = meeting();
  if (index < 0 || index >= m.segments.size()) co_return;
  QList<SpeakerCandidate> candidates;
  for (const QString& label : speakerCandidates(m, m.segments[index].speaker))
    candidates << SpeakerCandidate{label, m.speakerName(label), speakerColor(label)};
  const std::optional<QString> label = co_await pickSegmentSpeaker(this, candidates);
  if (!label) co_return;
  co_await _sendSegmentFix(index, std::nullopt, *label);
}

void DetailScreen::_onAudioPosition(double seconds) {
  const auto found = segmentForPosition(meeting().segments, seconds);
  const std::optional<int> index = found ? std::optional<int>(int(*found)) : std::nullopt;
  // Playback positions within the same segment change nothing on display, so the redraw is
  // skipped.
  if (index == _state.playingSegment) return;
  _state.playingSegment = index;
  refresh();
}

// ---- speakers -----------------------------------------------------------------------------------

BoundTask<> DetailScreen::_renameSpeaker(QString label) {
  const qv::Meeting m = meeting();
  const std::optional<QString> suggested =
      m.voiceSuggestions.contains(label) ? std::optional<QString>(m.voiceSuggestions.value(label)) : std::nullopt;
  const auto choice =
      co_await showPersonPicker(this, l10n(this)->whoIsSpeaker(isolate(label)), m.speakerNames.value(label), suggested);
  // An empty name is treated like a closed picker; a name can't be erased this way.
  if (!choice || choice->name.isEmpty()) co_return;
  try {
    co_await _api().meetings().patchMeeting(_meetingId, QJsonObject{{label, choice->name}});
  } catch (const ApiException&) {
    ui::showMessage(this, l10n(this)->couldNotSaveName());
    co_return;
  }
  // The participants row loads its own data, so it has to be told about the new name separately
  // from the meeting.
  if (_participants) spawn(_participants->reload());
  spawn(_load());
}

BoundTask<> DetailScreen::_confirmSpeaker(QString label) {
  const QString name = meeting().speakerNames.value(label);
  if (name.isEmpty()) co_return;
  try {
    // The name already held is sent again unchanged; sending it is the confirmation.
    co_await _api().meetings().patchMeeting(_meetingId, QJsonObject{{label, name}});
  } catch (const ApiException&) {
    ui::showMessage(this, l10n(this)->couldNotConfirm());
    co_return;
  }
  ui::showMessage(this, l10n(this)->speakerConfirmed(isolate(name)));
  if (_participants) spawn(_participants->reload());
  spawn(_load());
}

// ---- app-bar actions ----------------------------------------------------------------------------

BoundTask<> DetailScreen::_editMinutes() {
  // The editor starts from the meeting's own minutes, also while a translation is shown: saving
  // must not write the translation over the original.
  const qv::Minutes own = meeting().minutes.value_or(qv::Minutes());
  const auto saved = co_await openEditMinutesScreen(navigator(), _meetingId, own, meeting().speakerNames);
  if (!saved) co_return;
  // The translation was made from the minutes before the edit. Dropping it brings the meeting's
  // own words back at once, and the load then fetches the saved version.
  _setTranslation(std::nullopt, std::nullopt);
  refresh();
  spawn(_load());
}

BoundTask<> DetailScreen::_fixTerm() {
  const int replaced = co_await showFixTermSheet(this, _meetingId);
  if (replaced <= 0) co_return;
  _setTranslation(std::nullopt, std::nullopt);
  refresh();
  // Awaited here, unlike after editing the minutes, so that the count is announced once the load
  // has finished.
  co_await _load();
  ui::showMessage(this, l10n(this)->replacedInPlaces(replaced));
}

BoundTask<> DetailScreen::_showThread() {
  const auto id = co_await showThreadSheet(this, _thread(), _meetingId);
  if (!id) co_return;
  spawn(openDetailScreen(navigator(), *id));
}

// ---- what the actions beside the screen use ---------------------------------------------------

qv::Minutes DetailScreen::minutesOnDisplay() const { return ::minutesOnDisplay(meeting(), _state.translation); }
// The leading `::` reaches the free function of the same name; without it the lookup would stop at
// this member.
QList<qv::Segment> DetailScreen::segmentsOnDisplay() const {
  return ::segmentsOnDisplay(meeting(), _state.translation);
}

void DetailScreen::setSharing(bool sharing) {
  _state.sharing = sharing;
  refresh();
}

void DetailScreen::jumpToSegment(int index) {
  // The target is stored before the tab changes, so anything the switch triggers directly already
  // finds it.
  _state.focusSegment = index;
  _state.scrollPending = index;
  _state.tabsChosen = true;
  _tabs->setCurrentIndex(1);
  refresh();
}

void DetailScreen::clearPlayingSegment() {
  _state.playingSegment.reset();
  refresh();
}

// ---- timers -------------------------------------------------------------------------------------

void DetailScreen::_manageTimers() {
  // `_onView` is assigned late in the constructor; a call before that has no visibility to ask
  // about.
  if (!_onView) return;
  const bool onView = _onView->isOnView();
  const bool processing = statusOf(_state.meeting) == qv::MeetingStatus::Processing;
  // Timers are touched only when their state has to change. QTimer::start() on a running timer
  // begins its interval again, so frequent calls could postpone the five-second reload without
  // end.
  const auto run = [](QTimer& timer, bool wanted) {
    if (wanted && !timer.isActive())
      timer.start();
    else if (!wanted && timer.isActive())
      timer.stop();
  };
  // Without a meeting only the reload runs, as there is no progress to count yet. Once processing
  // is over, or the page is out of view, both stop.
  run(_reloadTimer, onView && (!_state.meeting || processing));
  run(_tickTimer, onView && processing);
}

QCoro::Task<> openDetailScreen(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focusTask) {
  // Both values live in the coroutine's own frame, so the caller's originals may be gone before
  // the page is made.
  co_await navigator->push(new DetailScreen(std::move(meetingId), std::move(focusTask)));
}
