/*
 * Shows the screen's state in its widgets and turns their signals into actions. refresh() picks
 * one of three views and returns early for the two that have no tabs, so only a meeting that is
 * ready reaches the participants row, the tabs and the player, in that order. Costly parts are
 * rebuilt only when a remembered value differs from the state: _participantsGen, _actionsKey and
 * _transcriptKey. That makes it cheap to call refresh() after any change to the state. The player
 * bar is the exception, as it comes and goes with _hasAudio() alone.
 */
#include "features/meeting/detail/detail_screen.h"

// The meeting screen's widgets: built once, brought up to date from the state by refresh().

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_call.h"
#include "features/meeting/ask/ask_sheet.h"
#include "features/meeting/detail/detail_actions.h"
#include "features/meeting/detail/detail_model.h"
#include "features/meeting/detail/detail_processing_view.h"
#include "features/meeting/detail/minutes_tab.h"
#include "features/meeting/detail/transcript_view.h"
#include "features/meeting/meeting_fields.h"
#include "features/meeting/player/audio_player_bar.h"
#include "features/meeting/share/export_actions.h"
#include "features/meeting/share/share_sheet.h"
#include "features/people/participants_sheet.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

// The small ring that stands in for a busy app-bar action.
QWidget* busyAction(const QString& tooltip) {
  // The holder keeps the name and tooltip of the action it replaces, and being disabled it takes
  // neither clicks nor the keyboard.
  auto* holder = new QWidget;
  holder->setFixedSize(40, 40);
  holder->setToolTip(tooltip);
  holder->setAccessibleName(tooltip);
  holder->setEnabled(false);
  auto* ring = new ui::ProgressRing(holder);
  ring->setDiameter(m::ringSize);
  ring->setColor(ui::Theme::scheme().accent());
  // No layout places the ring, so it is centred by hand: a ring 20 wide would sit at 10, 10 in the
  // 40 by 40 holder.
  ring->move((40 - m::ringSize) / 2, (40 - m::ringSize) / 2);
  return holder;
}

// A one-line title cut with an ellipsis where it does not fit.
class ElidedTitle : public QLabel {
 public:
  ElidedTitle() {
    ui::setTextStyle(this, ui::TextStyle::TitleLarge);
    // Titles are free text, so one that contains markup such as <b> is shown as typed.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // A plain QLabel asks for the width of its whole text, which would keep the bar from getting
  // narrower than a long title. Four average characters let it shrink, and the cut is made when
  // painting.
  QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 4, sizeHint().height()}; }

 protected:
  // Replaces QLabel's own painting, which would clip a long text without an ellipsis. The side is
  // chosen from the layout direction, so a right-to-left title starts at the right.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    ui::drawText(&p, r, Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                 text(), ui::Elide::End);
  }
};

}  // namespace

// ---- layout -------------------------------------------------------------------------------------

void DetailScreen::_build() {
  const auto texts = l10n(this);
  // One bar above the three views (not loaded yet, processing, the meeting); refresh() gives it
  // the title and actions of the view on display.
  const ui::PageFrame frame = ui::pageFrame(this, QString(), backButtonTooltip(*texts), m::readingColumn);
  _bar = frame.bar;
  _title = new ElidedTitle;
  _bar->setTitleWidget(_title);
  // The handler is set once for the life of the bar, while the entries it answers to are added by
  // _refreshActions() each time the actions are rebuilt.
  _bar->onMenuChosen<MenuEntry>(this, [this](MenuEntry entry) {
    switch (entry) {
      case MenuEntry::Vibe: spawn(detail_actions::showVibe(this)); break;
      case MenuEntry::DeleteAudio: spawn(detail_actions::confirmDeleteAudio(this)); break;
    }
  });
  // refresh() selects a page with int(View), so the three pages must be added in the order of that
  // enum: loading 0, processing 1, meeting 2.
  _views = frame.body;

  // Not loaded yet.
  auto* loading = new QWidget;
  auto* loadingBox = new QVBoxLayout(loading);
  loadingBox->setContentsMargins(m::noMargins);
  loadingBox->addWidget(new ui::ProgressRing, 1, Qt::AlignCenter);
  _views->addWidget(loading);

  _processing = new ProcessingView(this);
  _views->addWidget(_processing);

  // The meeting view.
  auto* view = new QWidget;
  _meetingBox = new QVBoxLayout(view);
  _meetingBox->setContentsMargins(m::noMargins);
  _meetingBox->setSpacing(m::none);
  _tabs = new ui::Tabs;
  _minutesTab = new MinutesTab;
  _minutesTab->setAccessibleName(texts->tabMinutes());
  connect(_minutesTab, &MinutesTab::threadRequested, this, [this] { spawn(_showThread()); });
  connect(_minutesTab, &MinutesTab::followUpRequested, this, [this] { spawn(detail_actions::recordFollowUp(this)); });
  // The exports live on the share sheet.
  connect(_minutesTab, &MinutesTab::sharePdfRequested, this, [this] { spawn(sharePdf(this)); });
  connect(_minutesTab, &MinutesTab::shareMdRequested, this, [this] { spawn(shareMd(this)); });
  // The order of the tabs is relied on below: the minutes are index 0 and the transcript is index
  // 1.
  _tabs->addTab(_minutesTab, texts->tabMinutes());
  _transcript = new TranscriptView;
  _transcript->setAccessibleName(texts->tabTranscript());
  connect(_transcript, &TranscriptView::renameRequested, this,
          [this](const QString& label) { spawn(_renameSpeaker(label)); });
  connect(_transcript, &TranscriptView::fixRequested, this, [this](int i) { spawn(_fixSegment(i)); });
  connect(_transcript, &TranscriptView::seekRequested, this, [this](double seconds) {
    // The bar exists only while the recording can be played, so a seek without it is ignored.
    if (_player) _player->seekTo(seconds);
  });
  _tabs->addTab(_transcript, texts->tabTranscript());
  // A tab is built when it is first chosen, before it paints; the rest of the screen follows.
  connect(_tabs, &ui::Tabs::currentChanged, this, [this] {
    _refreshTabs();
    // Runs on a later turn of the event loop, after the tab change is done, and is dropped if the
    // screen is deleted first.
    QTimer::singleShot(0, this, &DetailScreen::refresh);
  });
  _meetingBox->addWidget(_tabs, 1);
  _views->addWidget(view);
}

// ---- projection ---------------------------------------------------------------------------------

void DetailScreen::refresh() {
  // Must come before the early returns below, since the loading and processing views depend on the
  // timers too.
  _manageTimers();
  const auto texts = l10n(this);
  if (!_state.meeting) {
    _refreshBar(View::Loading);
    _views->setCurrentIndex(int(View::Loading));
    return;
  }
  if (_isProcessing()) {
    _refreshBar(View::Processing);
    _views->setCurrentIndex(int(View::Processing));
    _processing->show(processingState(*_state.meeting, _state.etaSeconds, _state.etaAt, _state.openedAt,
                                      QDateTime::currentDateTimeUtc()),
                      *texts);
    return;
  }
  // The opening tab is chosen once, when the meeting is first ready: the transcript for a screen
  // opened on a task, else the minutes. Later refreshes leave the user's own choice alone.
  if (!_state.tabsChosen) {
    _state.tabsChosen = true;
    _tabs->setCurrentIndex(_focusTask ? 1 : 0);
  }
  _refreshBar(View::Meeting);

  const qv::Meeting& m = *_state.meeting;
  // _participantsGen starts at -1 and meetingGen at 0, so the first pass makes the row, and after
  // that it gets new speakers only when the meeting has changed.
  if (_participantsGen != _state.meetingGen) {
    _participantsGen = _state.meetingGen;
    // The callbacks hold copies of the names and automatic labels, not references into
    // _state.meeting, because they are kept beyond this call and a later load replaces the
    // meeting.
    ParticipantsRow::Speakers speakers{
        speakerLabels(m),
        [names = m.speakerNames](const QString& label) -> std::optional<QString> {
          const auto name = names.constFind(label);
          return name != names.cend() ? std::optional<QString>(*name) : std::nullopt;
        },
        [](const QString& label) { return speakerColor(label); },
        [autoLabels = m.autoLabels](const QString& label) { return autoLabels.contains(label); }};
    if (!_participants) {
      _participants = new ParticipantsRow(
          _meetingId, speakers, boundTo(this, [this](const QString& label) { spawn(_renameSpeaker(label)); }),
          boundTo(this, [this](const QString& label) -> QCoro::Task<> { return _confirmSpeaker(label); }));
      // The screen owns it until the minutes take it in (a screen opened on a task may never
      // show them): it is deleted with the screen while it has no parent, and is no child of the
      // shown screen meanwhile.
    } else {
      _participants->setSpeakers(speakers);
    }
  }
  // The tabs need the participants row made above and do nothing without it. Tabs and player are
  // filled before the stack switches, so the view comes up with its contents.
  _refreshTabs();
  _refreshPlayer();
  _views->setCurrentIndex(int(View::Meeting));
  ui::orderFocusByLayout(this);  // actions, player and participants come and go: Tab reads top down
  // Only when the page itself has the focus; a control the user is already on keeps it.
  if (hasFocus()) _tabs->bar()->setFocus(Qt::OtherFocusReason);  // the keyboard starts on the loaded page's tabs
}

void DetailScreen::_refreshBar(View view) {
  const auto texts = l10n(this);
  QString title;
  if (view == View::Processing) {
    title = texts->workingOnIt();
  } else if (view == View::Meeting) {
    title = shownMeetingTitle(_state.meeting->title, *texts);
  }
  // Refreshes repeat while the service works, so a title that has not changed is not set again.
  if (_title->text() != title) {
    _title->setText(title);
    _title->setAccessibleName(title);
  }
  if (view == View::Meeting) {
    _refreshActions();
  } else if (!_actionsKey.isEmpty()) {
    // An empty key means the bar has no actions. Clearing it makes the next meeting view rebuild
    // them even if the flags are the same as before.
    _bar->clearActions();
    _actionsKey.clear();
  }
}

void DetailScreen::_refreshActions() {
  const bool bookmarked = _state.meeting->bookmarked;
  // One digit for each flag the actions depend on: "10001" is a bookmarked meeting with a
  // recording, no translation on display and nothing running. An action that comes to depend on
  // something else needs it in this key, or the bar will not follow the change.
  const QString key = QStringLiteral("%1%2%3%4%5")
                          .arg(int(bookmarked))
                          .arg(int(_state.translating))
                          .arg(int(_state.viewLanguage.has_value()))
                          .arg(int(_state.sharing))
                          .arg(int(_hasAudio()));
  if (key == _actionsKey) return;
  _actionsKey = key;
  const auto texts = l10n(this);
  const ui::Scheme& s = ui::Theme::scheme();
  // Must be read before clearActions() takes the buttons away. Share is recognised by its
  // accessible name, as the buttons are made anew each time and no pointer to them is kept.
  QWidget* focused = QApplication::focusWidget();
  const bool shareFocused = focused && _bar->isAncestorOf(focused) && focused->accessibleName() == texts->share();
  _bar->clearActions();
  connect(_bar->addAction(ui::Icon::Chat, texts->askThisMeeting()), &QAbstractButton::clicked, this,
          [this] { spawn(openAskSheet(this)); });
  auto* star = _bar->addAction(bookmarked ? ui::Icon::StarFilled : ui::Icon::Star,
                               bookmarked ? texts->removeBookmark() : texts->bookmark());
  if (bookmarked) star->setIconColor(s.accent());
  connect(star, &QAbstractButton::clicked, this, [this] { spawn(detail_actions::toggleBookmark(this)); });
  connect(_bar->addAction(ui::Icon::Edit, texts->editMinutes()), &QAbstractButton::clicked, this,
          [this] { spawn(_editMinutes()); });
  connect(_bar->addAction(ui::Icon::Search, texts->fixMisheardTerm()), &QAbstractButton::clicked, this,
          [this] { spawn(_fixTerm()); });
  if (_state.translating) {
    _bar->addWidget(busyAction(texts->viewInAnotherLanguage()));
  } else {
    auto* translate = _bar->addAction(ui::Icon::Translate, texts->viewInAnotherLanguage());
    if (_state.viewLanguage) translate->setIconColor(s.accent());
    connect(translate, &QAbstractButton::clicked, this, [this] { spawn(_pickLanguage()); });
  }
  if (_state.sharing) {
    _bar->addWidget(busyAction(texts->share()));
    if (shareFocused) {
      _shareHeldFocus = true;
      _focusWhileSharing = QApplication::focusWidget();
    }
  } else {
    auto* share = _bar->addAction(ui::Icon::Share, texts->share());
    connect(share, &QAbstractButton::clicked, this, [this] { spawn(openShareSheet(this)); });
    // Back from the share chooser (a copy saved, the file opened, an e-mail started): the keyboard
    // is on Share again, unless the user took it elsewhere meanwhile.
    if (std::exchange(_shareHeldFocus, false)) {
      QWidget* now = QApplication::focusWidget();
      // If the widget that held the focus has been deleted, the QPointer is null and matches no
      // other widget, so a focus the user has moved is left where it is.
      if (!now || now == _focusWhileSharing || now == window()) share->setFocus(Qt::OtherFocusReason);
    }
  }
  _bar->addMenuEntry(ui::Icon::Info, texts->meetingVibe(), MenuEntry::Vibe);
  if (_hasAudio()) _bar->addMenuEntry(ui::Icon::Delete, texts->deleteRecording(), MenuEntry::DeleteAudio);
  _bar->setMenuTooltip(texts->more());
}

void DetailScreen::_refreshTabs() {
  // Only a ready meeting has tabs (the participants row is made with them).
  if (!_state.meeting || !_participants || _isProcessing()) return;
  // A long meeting's other tab waits until it is chosen: a four-hour transcript is thousands of rows.
  if (_tabs->currentIndex() == 0 || _minutesBuilt) {
    _minutesBuilt = true;
    _minutesTab->show({_meetingId, *_state.meeting, minutesOnDisplay(), _state.talkShares, _thread()}, *l10n(this),
                      _participants);
    // Only after show() has taken the row in: made visible without a parent, it would open as a
    // window of its own.
    _participants->setVisible(true);
  }
  // The key holds separators once the rows are built, so a key that is not empty means the
  // transcript has been shown before and must be kept up to date.
  if (_tabs->currentIndex() == 1 || !_transcriptKey.isEmpty()) _refreshTranscript();
}

void DetailScreen::_refreshTranscript() {
  // The separators keep the numbers apart: generations 1 and 12 give "1|12", while 11 and 2 give
  // "11|2".
  const QString key = QStringLiteral("%1|%2|%3|%4")
                          .arg(_state.meetingGen)
                          .arg(_state.translationGen)
                          .arg(int(_hasAudio()))
                          .arg(int(_state.pastel));
  if (key != _transcriptKey) {
    _transcriptKey = key;
    const auto texts = l10n(this);
    const qv::Meeting& m = *_state.meeting;
    const QList<qv::Segment> shown = segmentsOnDisplay();
    // The marks are matched against the meeting's own segments but looked up by row number below,
    // so the segments on display must be in the same order as the original ones.
    const QSet<int> marked = markedSegments(m.marks, m.segments);
    QList<TranscriptRow> rows;
    rows.reserve(shown.size());
    // A few speakers say thousands of segments: each one's name and colour are found once.
    QHash<QString, std::pair<QString, QColor>> speakers;
    for (qsizetype i = 0; i < shown.size(); ++i) {
      const qv::Segment& segment = shown[i];
      const QString& label = segment.speaker;
      auto speaker = speakers.constFind(label);
      if (speaker == speakers.constEnd()) speaker = speakers.insert(label, {m.speakerName(label), speakerColor(label)});
      // A segment without a start time counts as starting at 0.
      rows << TranscriptRow{label,
                            speaker->first,
                            speaker->second,
                            startClock(segment),
                            segment.start.value_or(0),
                            marked.contains(int(i)),
                            segment.text};
    }
    QString hint = texts->transcriptHintRename();
    if (_hasAudio()) hint += QLatin1Char(' ') + texts->transcriptHintSeek();
    _transcript->transcriptModel()->setRows(std::move(rows), hint, _hasAudio(), _state.pastel);
  }
  // Highlights are kept out of the key and set on each call, so a moving playback position does
  // not rebuild the rows.
  _transcript->transcriptModel()->setHighlights(_state.focusSegment, _state.playingSegment);
  // When the meeting view first comes up, the transcript is filled before the stack shows it, so
  // it is not visible yet and the request stays pending for a later refresh. Once done it is
  // cleared, so that further refreshes do not pull the user back.
  if (_state.scrollPending && _tabs->currentIndex() == 1 && _transcript->isVisible()) {
    _transcript->scrollToSegment(*_state.scrollPending);
    _state.scrollPending.reset();
  }
}

void DetailScreen::_refreshPlayer() {
  if (_hasAudio() && !_player) {
    AudioPlayerBar::Options options{QUrl(_api().downloads().audioUrl(_meetingId)),
                                    _state.meeting->durationSec,
                                    boundTo(this, [this](double seconds) { _onAudioPosition(seconds); }),
                                    boundTo(this,
                                            [this] {
                                              // The state is changed first and refresh() then
                                              // works out what to show, so the player is removed
                                              // in one place, _refreshPlayer().
                                              _state.audioGone = true;
                                              refresh();
                                            }),
                                    {}};
    _player = new AudioPlayerBar(std::move(options));
    _meetingBox->addWidget(_player);
  } else if (!_hasAudio() && _player) {
    _player->hide();
    // The player's own callback can lead here through refresh(), so it is hidden at once but
    // deleted later, when its code is no longer running. _player is cleared now, so that seeks and
    // later refreshes do not touch it.
    _player->deleteLater();
    _player = nullptr;
    _state.playingSegment.reset();
  }
}
