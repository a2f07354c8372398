/*
 * Shows one meeting as one of three stacked pages: loading, processing or the tabbed meeting view.
 * Server answers and user actions change the screen's state, then call refresh(), which projects
 * that state onto the widgets and starts or stops the timers. Generation counters and string keys
 * let refresh() run often while rebuilding only what changed. The network and dialog steps are
 * coroutines that can outlive the screen, so each holds a QPointer and checks mounted() after a
 * wait before touching members again. Changes made on the server are followed by _load(), which
 * fetches the meeting anew.
 */
#include "features/meeting/detail_screen.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "api/errors.h"
#include "core/async.h"
#include "core/json_util.h"
#include "features/meeting/audio_player_bar.h"
#include "features/meeting/detail_actions.h"
#include "features/meeting/detail_model.h"
#include "features/meeting/detail_processing_view.h"
#include "features/meeting/detail_sheets.h"
#include "features/meeting/edit_minutes_screen.h"
#include "features/meeting/export_actions.h"
#include "features/meeting/fix_term_sheet.h"
#include "features/meeting/meeting_thread.h"
#include "features/meeting/minutes_tab.h"
#include "features/meeting/playing_segment.h"
#include "features/meeting/transcript_view.h"
#include "features/people/participants_sheet.h"
#include "features/people/person_picker_sheet.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "l10n/minutes_languages.h"
#include "store/pref_keys.h"
#include "ui/on_view.h"
#include "ui/kit.h"

namespace {

// Poll interval for the meeting itself, used while nothing is loaded or the service is still
// processing.
constexpr int kReloadMs = 5000;
// Redraw interval of the processing page; a tick sends no request, it only recomputes the state
// from the last estimate and the clock.
constexpr int kTickMs = 1000;
constexpr int kColumnWidth = 760;
constexpr int kRing = 18;

const QString kStatus = QStringLiteral("status");
const QString kProcessing = QStringLiteral("processing");
const QString kReady = QStringLiteral("ready");

// Gives an empty string when no meeting is loaded or the status is not a string, so a match with
// kProcessing or kReady also proves that the optional holds a value.
QString statusOf(const std::optional<QJsonObject>& meeting) {
  return meeting ? meeting->value(kStatus).toString() : QString();
}

// Sends the account's preferred language; a failure is not reported.
QCoro::Task<> sendPreferredLanguage(QString language) {
  AccountUpdate update;
  update.preferredLanguage = language;
  try {
    co_await Api::instance().updateMe(update);
  } catch (const ApiException&) {
  } catch (const JsonTypeError&) {}
}

// A widget in a centred column no wider than the screen's text column.
QWidget* centred(QWidget* inner) {
  // The centring comes from the layout: a widget capped by its maximum width sits in the middle of
  // a wider cell. In a 1000-pixel row the 760-pixel column leaves 120 on either side; below 760 it
  // fills the row.
  auto* outer = new QWidget;
  auto* row = new QHBoxLayout(outer);
  row->setContentsMargins(0, 0, 0, 0);
  inner->setMaximumWidth(kColumnWidth);
  row->addWidget(inner);
  return outer;
}

// The small ring that stands in for a busy app-bar action.
QWidget* busyAction(const QString& tooltip) {
  auto* holder = new QWidget;
  holder->setFixedSize(40, 40);
  holder->setToolTip(tooltip);
  holder->setAccessibleName(tooltip);
  holder->setEnabled(false);
  auto* ring = new ui::ProgressRing(holder);
  ring->setDiameter(kRing);
  ring->setColor(ui::Theme::scheme().accent());
  // There is no layout in the holder, so the ring is placed by hand: (40 - 18) / 2 = 11 pixels
  // from the left and top edges.
  ring->move((40 - kRing) / 2, (40 - kRing) / 2);
  return holder;
}

// A one-line title cut with an ellipsis where it does not fit.
class ElidedTitle : public QLabel {
 public:
  ElidedTitle() {
    ui::setTextStyle(this, ui::TextStyle::TitleLarge);
    // Without this, QLabel could take a title containing markup for rich text and measure it
    // differently from the plain string painted below.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // A plain QLabel asks for the width of its whole text, which would keep the bar from shrinking
  // under a long title. Four average characters, 36 pixels at 9 each, let the layout squeeze it
  // and leave the rest to the ellipsis.
  QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 4, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    // Painting bypasses QLabel's own alignment, so the side is chosen here from the layout
    // direction.
    ui::drawText(&p, r, Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                 text(), ui::Elide::End);
  }
};

}  // namespace

// The participant row's confirm action; the row may outlive the screen.
static QCoro::Task<> confirmOn(QPointer<DetailScreen> screen, QString label) {
  // Both parameters are by value, so they live in the coroutine frame and not in the row's
  // callback. The pointer is tested once, on entry; from there _confirmSpeaker guards itself.
  if (screen) co_await screen->_confirmSpeaker(label);
}

DetailScreen::DetailScreen(QString meetingId, std::optional<TaskFocus> focus, QWidget* parent)
    : Page(parent),
      meetingIdValue(std::move(meetingId)),
      focusTask(std::move(focus)),
      _openedAt(QDateTime::currentDateTimeUtc()) {
  const auto texts = l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The order of the pages added below is a contract with refresh(), which selects them by number:
  // 0 loading, 1 processing, 2 the meeting view.
  _views = new QStackedWidget;
  outer->addWidget(_views);

  // Not loaded yet.
  auto* loading = new QWidget;
  auto* loadingBox = new QVBoxLayout(loading);
  loadingBox->setContentsMargins(0, 0, 0, 0);
  _loadingBar = new ui::AppBar;
  _loadingBar->setBack(this, backButtonTooltip(*texts));
  loadingBox->addWidget(_loadingBar);
  loadingBox->addWidget(new ui::ProgressRing, 1, Qt::AlignCenter);
  _views->addWidget(loading);

  _processing = new ProcessingView(this);
  _views->addWidget(_processing);

  // The meeting view.
  auto* view = new QWidget;
  _meetingBox = new QVBoxLayout(view);
  _meetingBox->setContentsMargins(0, 0, 0, 0);
  _meetingBox->setSpacing(0);
  _bar = new ui::AppBar;
  _bar->setBack(this, backButtonTooltip(*texts));
  _title = new ElidedTitle;
  _bar->setTitleWidget(_title);
  // The values compared here are the ones _refreshActions gives its menu entries; a change to
  // either string must be made in both places.
  connect(_bar, &ui::AppBar::menuTriggered, this, [this](const QString& value) {
    if (value == QLatin1String("vibe"))
      spawn(detail_actions::showVibe(this));
    else if (value == QLatin1String("delete-audio"))
      spawn(detail_actions::confirmDeleteAudio(this));
  });
  _meetingBox->addWidget(_bar);
  _tabs = new ui::Tabs;
  _minutesTab = new MinutesTab;
  _minutesTab->setAccessibleName(texts->tabMinutes());
  connect(_minutesTab, &MinutesTab::threadRequested, this, [this] { spawn(_showThread()); });
  connect(_minutesTab, &MinutesTab::followUpRequested, this, [this] { spawn(detail_actions::recordFollowUp(this)); });
  // The exports live on the share sheet.
  connect(_minutesTab, &MinutesTab::sharePdfRequested, this, [this] { spawn(sharePdf(this)); });
  connect(_minutesTab, &MinutesTab::shareMdRequested, this, [this] { spawn(shareMd(this)); });
  _tabs->addTab(_minutesTab, texts->tabMinutes());
  _transcript = new TranscriptView;
  _transcript->setAccessibleName(texts->tabTranscript());
  connect(_transcript, &TranscriptView::renameRequested, this,
          [this](const QString& label) { spawn(_renameSpeaker(label)); });
  connect(_transcript, &TranscriptView::fixRequested, this, [this](int i) { spawn(_fixSegment(i)); });
  // Seeking does nothing without a player, which exists only while _hasAudio() held at the last
  // full refresh.
  connect(_transcript, &TranscriptView::seekRequested, this, [this](double seconds) {
    if (_player) _player->seekTo(seconds);
  });
  _tabs->addTab(centred(_transcript), texts->tabTranscript());
  // A tab is built when it is first chosen, before it paints; the rest of the screen follows.
  connect(_tabs, &ui::Tabs::currentChanged, this, [this] {
    _refreshTabs();
    // A zero delay runs the full refresh once control is back in the event loop. Passing the
    // screen as context drops the call if the screen is destroyed first.
    QTimer::singleShot(0, this, &DetailScreen::refresh);
  });
  _meetingBox->addWidget(_tabs, 1);
  _views->addWidget(view);

  // Read once, when the screen is built; it is also part of the transcript key.
  _pastel = prefs::speakerPastel.get();

  _reloadTimer.setInterval(kReloadMs);
  connect(&_reloadTimer, &QTimer::timeout, this, [this] {
    // A meeting that has left processing is no longer polled; later loads come from edits, renames
    // or reload().
    if (!_meeting || statusOf(_meeting) == kProcessing) spawn(_load());
  });
  _tickTimer.setInterval(kTickMs);
  connect(&_tickTimer, &QTimer::timeout, this, [this] {
    if (statusOf(_meeting) == kProcessing && isVisible()) refresh();
  });
  // Going in or out of view re-evaluates both timers, so a covered screen neither polls nor
  // redraws each second.
  _onView = new ui::OnView(this, [this] { _manageTimers(); });

  // Puts the loading page up before the first answer can arrive.
  refresh();
  spawn(_load());
}

DetailScreen::~DetailScreen() = default;

bool DetailScreen::_hasAudio() const {
  // Comparing with a JSON true means that a missing field, null or a value of another type counts
  // as no audio. _audioGone overrides the server's flag once the player has reported through its
  // second callback.
  return _meeting && _meeting->value(QStringLiteral("has_audio")) == QJsonValue(true) && !_audioGone;
}

QList<QJsonObject> DetailScreen::_thread() const {
  // Empty until the list of meetings has arrived; the refresh after that fills the thread in.
  if (!_meetings) return {};
  return meetingThread(*_meetings, meetingIdValue);
}

// ---- loading ------------------------------------------------------------------------------------

QCoro::Task<> DetailScreen::_load() {
  // The coroutine may resume after the screen was destroyed; this pointer is what mounted() tests
  // before any member is used.
  QPointer<DetailScreen> self(this);
  const int seq = ++_loadsStarted;
  QJsonObject loaded;
  try {
    loaded = co_await Api::instance().getMeeting(meetingIdValue);
  } catch (const ApiException&) {
    // A failure leaves the meeting on display and _lastApplied as they were, so an older request
    // still under way can yet be applied.
    co_return;
  } catch (const JsonTypeError&) {
    co_return;  // an answer of the wrong shape counts as a failed load: the next tick tries again
  }
  if (!mounted(self)) co_return;
  // Loads overlap (the timer, a fix, a rename): an answer older than the one shown is dropped.
  if (seq < _lastApplied) co_return;
  // Numbers are given at the start and recorded on arrival. If loads 3 and 4 overlap and 4 answers
  // first, this becomes 4 and the late answer 3 is dropped because 3 < 4.
  _lastApplied = seq;
  const bool ready = loaded.value(kStatus).toString() == kReady;
  // The focus waits for a ready meeting and is applied once; otherwise each later reload would
  // scroll the reader back to the task's segment.
  if (!_focusApplied && focusTask && ready) {
    _focusApplied = true;
    _focusSegment = focusSegment(loaded, focusTask->idx, focusTask->task);
    _scrollPending = _focusSegment;
  }
  const QJsonValue eta = loaded.value(QStringLiteral("eta_seconds"));
  _meeting = loaded;
  ++_meetingGen;
  // The estimate is stored with the moment it arrived, so the processing page can count down
  // between polls. An answer without a number clears both, leaving no stale estimate behind.
  _etaSeconds = eta.isDouble() ? std::optional<double>(eta.toDouble()) : std::nullopt;
  _etaAt = eta.isDouble() ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt;
  refresh();

  // The meeting is already on screen at this point; the list and the talk shares are extras whose
  // failure leaves it usable.
  if (ready && !_meetings) {
    std::optional<QList<QJsonObject>> list;
    try {
      list = co_await Api::instance().listMeetings();
    } catch (const ApiException&) {
    } catch (const JsonTypeError&) {}
    if (!mounted(self)) co_return;
    // Checked again after the wait because two overlapping loads may both have asked for the list.
    // The first answer is kept, and the review request is spawned only along with it.
    if (list && !_meetings) {
      _meetings = std::move(list);
      refresh();
      spawn(detail_actions::maybeRequestReview(this));
    }
  }
  // An empty answer leaves this condition true, so the next load of a ready meeting asks again.
  if (ready && _talkShares.isEmpty()) {
    std::optional<QList<QJsonObject>> shares;
    try {
      shares = co_await Api::instance().getInsights(meetingIdValue);
    } catch (const ApiException&) {
    } catch (const JsonTypeError&) {}
    if (!mounted(self)) co_return;
    if (shares) {
      _talkShares = *shares;
      refresh();
    }
  }
  spawn(_autoApplyLanguage());
}

void DetailScreen::reload() { spawn(_load()); }

void DetailScreen::setMeeting(const QJsonObject& meeting) {
  _meeting = meeting;
  // Each replacement of _meeting must raise this counter: the participants row and the transcript
  // compare it to decide whether to rebuild.
  ++_meetingGen;
  refresh();
}

// ---- languages ----------------------------------------------------------------------------------

void DetailScreen::_setTranslation(std::optional<QString> language, std::optional<QJsonObject> translation) {
  _viewLanguage = std::move(language);
  _translation = std::move(translation);
  // Serves two ends: the transcript key changes, so its rows are rebuilt, and translations
  // requested under an older number are discarded on arrival.
  ++_translationGen;
}

QCoro::Task<> DetailScreen::_autoApplyLanguage() {
  // One automatic attempt per screen, and none once a language is in view. The status test also
  // ensures that _meeting holds a value for the access below.
  if (_autoLanguageTried || _viewLanguage || statusOf(_meeting) != kReady) co_return;
  _autoLanguageTried = true;
  const QString wanted = preferredLanguage();
  const QJsonValue language =
      _meeting->value(QStringLiteral("summary_json")).toObject().value(QStringLiteral("language"));
  if (!needsTranslation(language, wanted)) co_return;
  QPointer<DetailScreen> self(this);
  // Only remembered, not raised, so that any choice of the user outranks this request. With the
  // counter at 0, a pick raises it to 1; the automatic answer then finds 0 != 1 and is discarded.
  const int gen = _translationGen;
  _translating = true;
  refresh();
  try {
    QJsonObject answer = co_await Api::instance().translateMeeting(meetingIdValue, wanted);
    if (!mounted(self)) co_return;
    // A language picked meanwhile wins over this one.
    if (gen == _translationGen) _setTranslation(wanted, answer);
  } catch (const ApiException&) {
  } catch (const JsonTypeError&) {}  // the automatic attempt fails without a word
  if (!mounted(self)) co_return;
  _translating = false;
  refresh();
}

QCoro::Task<> DetailScreen::_pickLanguage() {
  QPointer<DetailScreen> self(this);
  const std::optional<QString> choice = co_await showLanguageSheet(this, _viewLanguage);
  if (!mounted(self) || !choice) co_return;
  // The preference is stored and sent before the translation is requested, so the choice stays
  // even if that request fails. Closing the sheet without a choice changes nothing.
  prefs::preferredLanguage.set(*choice);
  spawn(sendPreferredLanguage(*choice));
  co_await _applyLanguage(*choice);
}

QCoro::Task<> DetailScreen::_applyLanguage(QString choice) {
  if (choice == QLatin1String("original")) {
    // Going back to the original needs no request: the meeting's own text is still in _meeting.
    // The raised counter also discards a translation still on its way.
    _setTranslation(std::nullopt, std::nullopt);
    refresh();
    co_return;
  }
  QPointer<DetailScreen> self(this);
  // Raised before the request, which makes earlier ones out of date at once. If this gives 1, the
  // answer is applied while the counter is still 1, and _setTranslation then moves it to 2.
  const int gen = ++_translationGen;
  _translating = true;
  refresh();
  bool failed = false;
  try {
    QJsonObject answer = co_await Api::instance().translateMeeting(meetingIdValue, choice);
    if (!mounted(self)) co_return;
    if (gen == _translationGen) _setTranslation(choice, answer);
  } catch (const ApiException&) {
    failed = true;
  } catch (const JsonTypeError&) {
    failed = true;
  }
  if (!mounted(self)) co_return;
  if (failed) ui::showMessage(this, l10n(this)->translationFailed());
  _translating = false;
  refresh();
}

// ---- transcript ---------------------------------------------------------------------------------

QCoro::Task<> DetailScreen::_fixSegment(int index) {
  const QJsonArray shown = segmentsOnDisplay();
  // The index comes from a row on display. The same number is later used for the meeting's own
  // segments, so a translation has to keep their order.
  if (index < 0 || index >= shown.size()) co_return;
  QPointer<DetailScreen> self(this);
  const auto what =
      co_await showSegmentFixSheet(this, shown[index].toObject().value(QStringLiteral("text")).toString());
  if (!mounted(self) || !what) co_return;
  if (*what == SegmentFix::Words)
    co_await _fixWords(index);
  else
    co_await _fixSpeaker(index);
}

QCoro::Task<> DetailScreen::_fixWords(int index) {
  // The meeting's own words, also while a translation is shown: the fix edits the original.
  const QJsonArray own = meetingSegments(meeting());
  // Checked again against the original segments, since these may be fewer than the ones shown or
  // may have changed while the sheet was open.
  if (index < 0 || index >= own.size()) co_return;
  const QString original = own[index].toObject().value(QStringLiteral("text")).toString();
  QPointer<DetailScreen> self(this);
  const std::optional<QString> text = co_await askSegmentWords(this, original);
  // Cancelled, empty or unchanged text ends here without a request.
  if (!mounted(self) || !text || text->isEmpty() || *text == original) co_return;
  co_await _sendSegmentFix(index, *text, std::nullopt);
}

QCoro::Task<> DetailScreen::_sendSegmentFix(int index, std::optional<QString> text, std::optional<QString> speaker) {
  QPointer<DetailScreen> self(this);
  try {
    // Its callers fill in either the text or the speaker and leave the other as nullopt.
    co_await Api::instance().editSegment(meetingIdValue, index, text, speaker);
    if (!mounted(self)) co_return;
    // Awaited so that the confirmation appears after the reload attempt. _load() handles its own
    // request failures, so the message speaks for the edit, not for the reload.
    co_await _load();
    if (!mounted(self)) co_return;
    ui::showMessage(this, l10n(this)->fixed());
  } catch (const ApiException& e) {
    if (mounted(self)) ui::showMessage(this, friendlyError(e));
  }
}

QCoro::Task<> DetailScreen::_fixSpeaker(int index) {
  // A copy, so the names and candidates come from one state of the meeting even if a reload
  // replaces it while the picker is open.
  const QJsonObject m = meeting();
  const QJsonArray own = meetingSegments(m);
  if (index < 0 || index >= own.size()) co_return;
  QList<SpeakerCandidate> candidates;
  for (const QString& label : speakerCandidates(m, own[index].toObject().value(QStringLiteral("speaker")).toString()))
    candidates << SpeakerCandidate{label, speakerName(m, label), speakerColor(label)};
  QPointer<DetailScreen> self(this);
  const std::optional<QString> label = co_await pickSegmentSpeaker(this, candidates);
  if (!mounted(self) || !label) co_return;
  co_await _sendSegmentFix(index, std::nullopt, *label);
}

void DetailScreen::_onAudioPosition(double seconds) {
  const auto found = segmentForPosition(meetingSegments(meeting()), seconds);
  const std::optional<int> index = found ? std::optional<int>(int(*found)) : std::nullopt;
  // Position reports that stay inside one segment, or outside all of them, stop here; only a
  // change of segment costs a refresh.
  if (index == _playingSegment) return;
  _playingSegment = index;
  refresh();
}

// ---- speakers -----------------------------------------------------------------------------------

QCoro::Task<> DetailScreen::_renameSpeaker(QString label) {
  const QJsonObject m = meeting();
  const QJsonValue current = m.value(QStringLiteral("speaker_names")).toObject().value(label);
  // A voice suggestion is only offered to the picker; nothing is saved unless a choice with a
  // non-empty name comes back.
  const QJsonValue suggested = m.value(QStringLiteral("voice_suggestions")).toObject().value(label);
  QPointer<DetailScreen> self(this);
  const auto choice = co_await showPersonPicker(
      this, l10n(this)->whoIsSpeaker(isolate(label)), current.isString() ? current.toString() : QString(),
      suggested.isString() ? std::optional<QString>(suggested.toString()) : std::nullopt);
  if (!mounted(self) || !choice || choice->name.isEmpty()) co_return;
  try {
    // The body holds just this one label and its name. The participants row and the meeting are
    // then reloaded separately.
    co_await Api::instance().patchMeeting(meetingIdValue, QJsonObject{{label, choice->name}});
  } catch (const ApiException&) {
    if (mounted(self)) ui::showMessage(this, l10n(this)->couldNotSaveName());
    co_return;
  }
  if (!mounted(self)) co_return;
  if (_participants) spawn(_participants->reload());
  spawn(_load());
}

QCoro::Task<> DetailScreen::_confirmSpeaker(QString label) {
  const QJsonValue name = meeting().value(QStringLiteral("speaker_names")).toObject().value(label);
  // There must be a name to confirm; a label without one ends here silently.
  if (!name.isString() || name.toString().isEmpty()) co_return;
  QPointer<DetailScreen> self(this);
  try {
    // Confirming means sending the name the label already has, in the same request that a rename
    // uses.
    co_await Api::instance().patchMeeting(meetingIdValue, QJsonObject{{label, name.toString()}});
  } catch (const ApiException&) {
    if (mounted(self)) ui::showMessage(this, l10n(this)->couldNotConfirm());
    co_return;
  }
  if (!mounted(self)) co_return;
  ui::showMessage(this, l10n(this)->speakerConfirmed(isolate(name.toString())));
  if (_participants) spawn(_participants->reload());
  spawn(_load());
}

// ---- app-bar actions ----------------------------------------------------------------------------

QCoro::Task<> DetailScreen::_editMinutes() {
  QPointer<DetailScreen> self(this);
  // The editor starts from the meeting's own minutes, also while a translation is shown: saving
  // must not write the translation over the original.
  const QJsonObject own = meeting().value(QStringLiteral("summary_json")).toObject();
  const auto saved = co_await openEditMinutesScreen(navigator(), meetingIdValue, own);
  if (!mounted(self) || !saved) co_return;
  // The translation was made from the minutes before the edit. Dropping it shows the original, and
  // the raised counter discards a translation still under way.
  _setTranslation(std::nullopt, std::nullopt);
  refresh();
  spawn(_load());
}

QCoro::Task<> DetailScreen::_fixTerm() {
  QPointer<DetailScreen> self(this);
  const int replaced = co_await showFixTermSheet(this, meetingIdValue);
  // Zero or less means no replacement was made, so the view, including any translation, stays as
  // it is.
  if (!mounted(self) || replaced <= 0) co_return;
  _setTranslation(std::nullopt, std::nullopt);
  refresh();
  co_await _load();
  if (!mounted(self)) co_return;
  ui::showMessage(this, l10n(this)->replacedInPlaces(replaced));
}

QCoro::Task<> DetailScreen::_showThread() {
  QPointer<DetailScreen> self(this);
  const auto id = co_await showThreadSheet(this, _thread(), meetingIdValue);
  if (!mounted(self) || !id) co_return;
  // Spawned, not awaited: the task ends only when the pushed screen closes, and this one has
  // nothing to do afterwards.
  spawn(openDetailScreen(navigator(), *id));
}

// ---- what the actions beside the screen use ---------------------------------------------------

QJsonObject DetailScreen::minutesOnDisplay() const { return ::minutesOnDisplay(meeting(), _translation); }
QJsonArray DetailScreen::segmentsOnDisplay() const { return ::segmentsOnDisplay(meeting(), _translation); }

std::optional<QJsonArray> DetailScreen::meetings() const {
  // nullopt says the list has not arrived, which a caller can tell apart from an empty list.
  if (!_meetings) return std::nullopt;
  QJsonArray out;
  for (const QJsonObject& m : *_meetings) out.append(m);
  return out;
}

void DetailScreen::setSharing(bool sharing) {
  // Part of _actionsKey, so the refresh swaps the share button for the busy ring and back.
  _sharing = sharing;
  refresh();
}

void DetailScreen::jumpToSegment(int index) {
  _focusSegment = index;
  _scrollPending = index;
  // Marks the first choice of tab as made; otherwise the first full refresh could replace this tab
  // with its default.
  _tabsChosen = true;
  _tabs->setCurrentIndex(1);
  refresh();
}

void DetailScreen::clearPlayingSegment() {
  _playingSegment.reset();
  refresh();
}

// ---- projection ---------------------------------------------------------------------------------

void DetailScreen::_manageTimers() {
  // refresh() can run before the view watcher exists; the timers stay as they are until then.
  if (!_onView) return;
  const bool onView = _onView->isOnView();
  const bool processing = statusOf(_meeting) == kProcessing;
  // A running timer must not be started again, since start() begins its interval anew. The
  // one-second tick calls refresh() and so comes through here; restarting the 5000 ms reload timer
  // each time would keep it from ever firing.
  const auto run = [](QTimer& timer, bool wanted) {
    if (wanted && !timer.isActive())
      timer.start();
    else if (!wanted && timer.isActive())
      timer.stop();
  };
  run(_reloadTimer, onView && (!_meeting || processing));
  run(_tickTimer, onView && processing);
}

// Call this after any change of state. It may run at any time: the costly parts are skipped while
// their keys are unchanged. The order counts, as the participants row must exist before
// _refreshTabs() will fill anything.
void DetailScreen::refresh() {
  _manageTimers();
  const auto texts = l10n(this);
  if (!_meeting) {
    _views->setCurrentIndex(0);
    return;
  }
  if (statusOf(_meeting) == kProcessing) {
    _views->setCurrentIndex(1);
    _processing->show(processingState(*_meeting, _etaSeconds, _etaAt, _openedAt, QDateTime::currentDateTimeUtc()),
                      *texts);
    return;
  }
  // Any status other than processing reaches the tabs. The starting tab is picked once, transcript
  // for a task focus and minutes otherwise, so later refreshes leave the user's own choice alone.
  if (!_tabsChosen) {
    _tabsChosen = true;
    _tabs->setCurrentIndex(focusTask ? 1 : 0);
  }
  const QJsonValue title = _meeting->value(QStringLiteral("title"));
  const QString shownTitle =
      title.isString() && !title.toString().isEmpty() ? title.toString() : texts->meetingFallbackTitle();
  if (_title->text() != shownTitle) {
    _title->setText(shownTitle);
    _title->setAccessibleName(shownTitle);
  }
  _refreshActions();

  const QJsonObject& m = *_meeting;
  // The row gets new data only when _meeting was replaced, not on each tick or playback step.
  if (_participantsGen != _meetingGen) {
    _participantsGen = _meetingGen;
    // The lookups own copies of the names and automatic labels, because the row may call them
    // after _meeting has been replaced.
    ParticipantsRow::Speakers speakers{
        speakerLabels(m),
        [names = m.value(QStringLiteral("speaker_names")).toObject()](const QString& label) -> std::optional<QString> {
          const QJsonValue v = names.value(label);
          return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
        },
        [](const QString& label) { return speakerColor(label); },
        [autoLabels = m.value(QStringLiteral("auto_labels")).toArray()](const QString& label) {
          // Compared as text, so a label stored as the number 1 still matches "1".
          for (const QJsonValue& v : autoLabels)
            if (v.toVariant().toString() == label) return true;
          return false;
        }};
    if (!_participants) {
      QPointer<DetailScreen> self(this);
      _participants = new ParticipantsRow(
          meetingIdValue, speakers,
          [self](const QString& label) {
            if (self) spawn(self->_renameSpeaker(label));
          },
          [self](const QString& label) { return confirmOn(self, label); });
    } else {
      _participants->setSpeakers(speakers);
    }
  }
  _refreshTabs();
  _refreshPlayer();
  _views->setCurrentIndex(2);
  ui::orderFocusByLayout(this);  // actions, player and participants come and go: Tab reads top down
}

void DetailScreen::_refreshActions() {
  const bool bookmarked = _meeting->value(QStringLiteral("bookmarked")) == QJsonValue(true);
  // One digit for each fact the buttons depend on: bookmarked, translating, translated, sharing,
  // audio. A bookmarked meeting with audio and nothing else gives "10001". A new condition in the
  // code below needs a digit here, or the bar will not follow it.
  const QString key = QStringLiteral("%1%2%3%4%5")
                          .arg(int(bookmarked))
                          .arg(int(_translating))
                          .arg(int(_viewLanguage.has_value()))
                          .arg(int(_sharing))
                          .arg(int(_hasAudio()));
  // Rebuilding replaces the buttons, so it is skipped while the key is the same.
  if (key == _actionsKey) return;
  _actionsKey = key;
  const auto texts = l10n(this);
  const ui::Scheme& s = ui::Theme::scheme();
  _bar->clearActions();
  connect(_bar->addAction(ui::Icon::Chat, texts->askThisMeeting()), &QAbstractButton::clicked, this,
          [this] { spawn(detail_actions::openAskSheet(this)); });
  auto* star = _bar->addAction(bookmarked ? ui::Icon::StarFilled : ui::Icon::Star,
                               bookmarked ? texts->removeBookmark() : texts->bookmark());
  if (bookmarked) star->setIconColor(s.accent());
  connect(star, &QAbstractButton::clicked, this, [this] { spawn(detail_actions::toggleBookmark(this)); });
  connect(_bar->addAction(ui::Icon::Edit, texts->editMinutes()), &QAbstractButton::clicked, this,
          [this] { spawn(_editMinutes()); });
  connect(_bar->addAction(ui::Icon::Search, texts->fixMisheardTerm()), &QAbstractButton::clicked, this,
          [this] { spawn(_fixTerm()); });
  if (_translating) {
    _bar->addWidget(busyAction(texts->viewInAnotherLanguage()));
  } else {
    auto* translate = _bar->addAction(ui::Icon::Translate, texts->viewInAnotherLanguage());
    if (_viewLanguage) translate->setIconColor(s.accent());
    connect(translate, &QAbstractButton::clicked, this, [this] { spawn(_pickLanguage()); });
  }
  if (_sharing) {
    _bar->addWidget(busyAction(texts->share()));
  } else {
    connect(_bar->addAction(ui::Icon::Share, texts->share()), &QAbstractButton::clicked, this,
            [this] { spawn(detail_actions::openShareSheet(this)); });
  }
  _bar->addMenuEntry(ui::Icon::Info, texts->meetingVibe(), QStringLiteral("vibe"));
  if (_hasAudio()) _bar->addMenuEntry(ui::Icon::Delete, texts->deleteRecording(), QStringLiteral("delete-audio"));
  _bar->setMenuTooltip(texts->more());
}

void DetailScreen::_refreshTabs() {
  // Only a ready meeting has tabs (the participants row is made with them).
  if (!_meeting || !_participants || statusOf(_meeting) == kProcessing) return;
  // A long meeting's other tab waits until it is chosen: a four-hour transcript is thousands of rows.
  if (_tabs->currentIndex() == 0 || _minutesBuilt) {
    _minutesBuilt = true;
    _minutesTab->show({meetingIdValue, *_meeting, minutesOnDisplay(), _talkShares, _thread()}, *l10n(this),
                      _participants);
    _participants->setVisible(true);
  }
  // A non-empty key doubles as the mark that the transcript has been built before.
  if (_tabs->currentIndex() == 1 || !_transcriptKey.isEmpty()) _refreshTranscript();
}

void DetailScreen::_refreshTranscript() {
  // Covers what the rows are made of: meeting, translation, audio and palette. The separators keep
  // the counters apart: 1 and 12 give "1|12", 11 and 2 give "11|2".
  const QString key =
      QStringLiteral("%1|%2|%3|%4").arg(_meetingGen).arg(_translationGen).arg(int(_hasAudio())).arg(int(_pastel));
  if (key != _transcriptKey) {
    _transcriptKey = key;
    const auto texts = l10n(this);
    const QJsonObject& m = *_meeting;
    const QJsonArray shown = segmentsOnDisplay();
    // Marks are resolved against the meeting's own segments and then applied by index to the rows
    // shown, which may be translated.
    const QSet<int> marked = markedSegments(m.value(QStringLiteral("marks")), meetingSegments(m));
    QList<TranscriptRow> rows;
    rows.reserve(shown.size());
    // A few speakers say thousands of segments: each one's name and colour are found once.
    QHash<QString, std::pair<QString, QColor>> speakers;
    for (qsizetype i = 0; i < shown.size(); ++i) {
      const QJsonObject segment = shown[i].toObject();
      const QString label = segment.value(QStringLiteral("speaker")).toVariant().toString();
      auto speaker = speakers.constFind(label);
      if (speaker == speakers.constEnd()) speaker = speakers.insert(label, {speakerName(m, label), speakerColor(label)});
      rows << TranscriptRow{label,
                            speaker->first,
                            speaker->second,
                            startClock(segment),
                            segment.value(QStringLiteral("start")).toDouble(0),
                            marked.contains(int(i)),
                            segment.value(QStringLiteral("text")).toString()};
    }
    QString hint = texts->transcriptHintRename();
    if (_hasAudio()) hint += QLatin1Char(' ') + texts->transcriptHintSeek();
    _transcript->transcriptModel()->setRows(std::move(rows), hint, _hasAudio(), _pastel);
  }
  // Highlights stay outside the key, so playback moving to another segment does not rebuild the
  // rows.
  _transcript->transcriptModel()->setHighlights(_focusSegment, _playingSegment);
  // The request is kept until the transcript is really visible. On the first refresh the loading
  // page is still in front, so a later refresh does the scrolling, and clearing the request makes
  // it happen once.
  if (_scrollPending && _tabs->currentIndex() == 1 && _transcript->isVisible()) {
    _transcript->scrollToSegment(*_scrollPending);
    _scrollPending.reset();
  }
}

void DetailScreen::_refreshPlayer() {
  if (_hasAudio() && !_player) {
    // The player's callbacks hold this guarded pointer, so a call that comes after the screen is
    // gone does nothing.
    QPointer<DetailScreen> self(this);
    const QJsonValue duration = _meeting->value(QStringLiteral("duration_sec"));
    AudioPlayerBar::Options options{QUrl(Api::instance().audioUrl(meetingIdValue)),
                                    duration.isDouble() ? std::optional<double>(duration.toDouble()) : std::nullopt,
                                    [self](double seconds) {
                                      if (self) self->_onAudioPosition(seconds);
                                    },
                                    [self] {
                                      if (!self) return;
                                      self->_audioGone = true;
                                      self->refresh();
                                    },
                                    {}};
    _player = new AudioPlayerBar(std::move(options));
    _meetingBox->addWidget(_player);
  } else if (!_hasAudio() && _player) {
    _player->hide();
    // Deletion is deferred because this can run inside the player's own callback: it sets
    // _audioGone and calls refresh(), which leads here. Deleting at once would destroy the object
    // whose code is still running.
    _player->deleteLater();
    _player = nullptr;
    _playingSegment.reset();
  }
}

QCoro::Task<> openDetailScreen(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focusTask) {
  co_await navigator->push(new DetailScreen(std::move(meetingId), std::move(focusTask)));
}
