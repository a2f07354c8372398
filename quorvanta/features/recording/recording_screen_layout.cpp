/*
 * Lays out the page as an app bar, a scrolling column and a pinned bottom row, and keeps pointers
 * to the widgets that change later. Input leaves through connections to the page's actions; the
 * state comes back through _refresh(), which writes _state into the widgets. _build() has to
 * create them before _rebuildChips() or _refresh() can do their work. A note to self gets no chips
 * and no consent toggle, so those pointers stay null and need a check before use.
 */
#include "features/recording/recording_screen.h"

// The recording page's widgets: built once, brought up to date from the state by _refresh().

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/async.h"
#include "features/recording/clock_label.h"
#include "features/recording/consent_toggle.h"
#include "features/recording/elided_label.h"
#include "features/recording/level_circle.h"
#include "features/recording/scroll_hint.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/theme_change.h"

namespace m = ui::metrics;

namespace {

constexpr int kProgressBarWidth = 220;        // the recording's upload progress
constexpr int kRecordingCardMaxHeight = 180;  // the recording card at its tallest
constexpr int kRecordingCardRadius = 14;      // the recording card's corners

// _refresh() passes its labels' texts again on each run, so an unchanged one costs a comparison
// here.
void setLabelText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

// The line that names the meeting this recording follows up.
QWidget* followUpLine(const QString& text) {
  auto* followUp = new ElidedLabel(1);
  ui::setTextStyle(followUp, ui::TextStyle::BodySmall, m::semiBold);
  ui::setTextColor(followUp, ui::ColorRole::Accent);
  followUp->setAlignment(Qt::AlignHCenter);
  followUp->setFullText(text);
  return followUp;
}

// The "last time" card: the decisions and open tasks of the meeting followed up, scrolled inside a
// card of limited height.
QWidget* lastTimeCard(const LastTimeBrief& brief, const AppLocalizations& t) {
  auto* card = new ui::Card(ui::Card::Variant::Filled);
  // The colour is computed from the scheme of the moment, so the same lambda runs once now and
  // again at each theme change. It captures the pointer by value because it outlives this
  // function.
  const auto tint = [card] { card->setColor(ui::withAlpha(ui::Theme::scheme().surfaceContainerHighest(), 0.45)); };
  tint();
  ui::onThemeChange(card, tint);
  card->setRadius(kRecordingCardRadius);
  auto* inner = new QScrollArea;
  inner->setWidgetResizable(true);
  inner->setFrameShape(QFrame::NoFrame);
  inner->setMaximumHeight(kRecordingCardMaxHeight);
  // Read-only and scrolled with the keys: a document named by its heading.
  ui::setAccessibleRole(inner, QAccessible::Document);
  inner->setAccessibleName(t.lastTimeHeader());
  // The viewport would otherwise paint its own background over the card's translucent tint.
  inner->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* lines = new QVBoxLayout(content);
  lines->setContentsMargins(m::noMargins);
  auto* header = ui::label(t.lastTimeHeader(), ui::TextStyle::LabelSmall);
  ui::setTextStyle(header, ui::TextStyle::LabelSmall, m::extraBold);
  ui::setTextColor(header, ui::ColorRole::Accent);
  // The font is read back after the style was set, so that 1.1 pixels between letters are added to
  // the styled font.
  QFont headerFont = header->font();
  headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  header->setFont(headerFont);
  lines->addWidget(header);
  const auto entry = [&](const QString& text, bool isMuted) {
    auto* line = new ElidedLabel(2);
    ui::setTextStyle(line, ui::TextStyle::BodySmall);
    if (isMuted) ui::setTextColor(line, ui::ColorRole::Outline);
    line->setFullText(text);
    lines->addWidget(line);
  };
  // mid() takes what there is when a list is shorter, so the card holds at most 3 + 4 = 7 entries:
  // of five decisions the last two are dropped. With both lists empty the header stands alone.
  for (const QString& decision : brief.decisions.mid(0, 3)) entry(QStringLiteral("✔ ") + decision, false);
  for (const QString& task : brief.openTasks.mid(0, 4)) entry(QStringLiteral("◻ ") + task, true);
  lines->addStretch(1);
  inner->setWidget(content);
  content->setAutoFillBackground(false);  // the card shows through (setWidget turned it on)
  card->contentLayout()->addWidget(inner);
  return card;
}

}  // namespace

// The order matters: _rebuildChips() may end in _refresh(), which uses widgets from the content
// and from the bottom row, and the first focus needs _title, which _buildContent() sets.
void RecordingScreen::_build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  outer->setSpacing(m::none);
  const auto t = l10n(this);
  outer->addWidget(_buildAppBar(*t));
  outer->addWidget(_buildContent(*t), 1);
  outer->addWidget(_buildBottomRow(*t));
  _rebuildChips();
  setFirstFocus(_title->lineEdit());  // the page opens on a named control that stops nothing
}

QWidget* RecordingScreen::_buildAppBar(const AppLocalizations& t) {
  auto* bar = new ui::AppBar(_state.options.selfMode ? t.selfTitle() : t.recordingTitle());
  connect(bar->setLeading(ui::Icon::Close, t.cancel()), &ui::IconButton::clicked, this,
          [this] { spawn(_confirmExit()); });
  // Escape does what the X does, also while the upload row (which takes no focus) shows.
  ui::addBackShortcut(this, [this] { spawn(_confirmExit()); });
  return bar;
}

QWidget* RecordingScreen::_buildContent(const AppLocalizations& t) {
  // The content scrolls in a centred column; the Mark and Finish row stays pinned below it.
  auto* columnWidget = new QWidget;
  auto* scroll = ui::centredScroll(columnWidget, m::narrowColumn);
  scroll->setFocusPolicy(Qt::NoFocus);  // the controls are the stops; it scrolls to them
  scroll->widget()->layout()->setContentsMargins(m::symmetric(m::dialogPadding, m::itemGap));
  auto* column = new QVBoxLayout(columnWidget);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::itemGap);
  // This stretch and the one at the end share the spare height equally, so a short column stands
  // in the middle; when the content is taller than the view they shrink to nothing.
  column->addStretch(1);

  _addLiveView(column);
  if (_state.options.parentTitle) column->addWidget(followUpLine(t.followUpOf(isolate(*_state.options.parentTitle))));
  if (_state.options.brief) column->addWidget(lastTimeCard(*_state.options.brief, t));
  _addTitleField(column, t);
  // Skipped for a note to self, which leaves _teamChips, _templateChips and _consent null
  // together.
  if (!_state.options.selfMode) _addChoices(column);
  column->addStretch(1);
  return scroll;
}

void RecordingScreen::_addLiveView(QVBoxLayout* column) {
  _circle = new LevelCircle;
  column->addWidget(_circle, 0, Qt::AlignHCenter);
  _meter = new ui::LevelMeter;
  column->addWidget(_meter, 0, Qt::AlignHCenter);

  // _refresh() takes a set _clockLabel as the sign that the page is built, yet it also uses the
  // buttons and the progress bar made later. Nothing may call it between this line and the end of
  // the bottom row's building.
  _clockLabel = new ClockLabel;
  ui::setTextStyle(_clockLabel, ui::TextStyle::DisplayMedium, m::extraBold);
  column->addWidget(_clockLabel, 0, Qt::AlignHCenter);

  _hint = ui::label(QString(), ui::TextStyle::BodyMedium);
  _hint->setAlignment(Qt::AlignHCenter);
  _hint->setWordWrap(true);
  ui::setTextColor(_hint, ui::ColorRole::Outline);
  // Added without an alignment flag, so that the label gets the column's full width to wrap in;
  // its text centres itself.
  column->addWidget(_hint);
}

void RecordingScreen::_addTitleField(QVBoxLayout* column, const AppLocalizations& t) {
  _title = new ui::TextField;
  _title->setBorderless(true);
  const QString titleHint = _state.options.selfMode ? t.nameThisNoteHint() : t.nameThisMeetingHint();
  _title->setPlaceholder(titleHint);
  // The placeholder is the field's only visible label and disappears once something is typed, so
  // the accessible name carries it as well.
  _title->lineEdit()->setAccessibleName(titleHint);
  _title->lineEdit()->setAlignment(Qt::AlignHCenter);
  column->addWidget(_title);
}

void RecordingScreen::_addChoices(QVBoxLayout* column) {
  const auto chipRow = [&] {
    auto* row = new ui::ChipRow<std::optional<QString>>(ui::ChipRowBase::Mode::Choice, true);
    row->setCompact(true);
    // The hint is a child of the scroll area and is deleted with it, which is why no pointer is
    // kept. A row without a scroll area simply gets none.
    if (auto* area = row->findChild<QAbstractScrollArea*>()) new ScrollHint(area);
    column->addWidget(row);
    return row;
  };
  _teamChips = chipRow();
  _teamChips->onChosen(this, [this](const std::optional<QString>& id) { _pickTeam(id); });
  _templateChips = chipRow();
  _templateChips->onChosen(this, [this](const std::optional<QString>& id) { _pickTemplate(id); });
  _consent = new ConsentToggle;
  connect(_consent, &QAbstractButton::clicked, this, [this] { _toggleConsent(); });
  column->addWidget(_consent);
}

// _refresh() picks the page by index, so the buttons must stay at 0 and the upload row at 1.
// Switching to 1 also hides Mark and Finish, so neither can be clicked again while finishing.
QWidget* RecordingScreen::_buildBottomRow(const AppLocalizations& t) {
  _bottom = new QStackedWidget;
  _bottom->addWidget(_buildButtons(t));
  _bottom->addWidget(_buildUploadProgress());
  return _bottom;
}

QWidget* RecordingScreen::_buildButtons(const AppLocalizations& t) {
  // Mark and Finish each hold one half of the row, so that Mark's count never moves Finish.
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(m::sides(m::pagePadding, m::rowGap, m::pagePadding));
  row->setSpacing(m::rowGap);
  // Made without text or icon: both depend on the marks and come from _refresh().
  _markButton = new ui::Button(QString(), ui::Button::Variant::Outlined);
  _markButton->setAccent(true);
  connect(_markButton, &ui::Button::clicked, this, [this] { _markMoment(); });
  // Equal stretch and alignments that face each other make the two buttons meet at the middle, one
  // rowGap apart.
  row->addWidget(_markButton, 1, Qt::AlignRight | Qt::AlignVCenter);
  _finishButton = new ui::Button(t.finish(), ui::Button::Variant::Filled);
  _finishButton->setIcon(ui::Icon::Stop);
  _finishButton->setAccent(true);
  _finishButton->setTextWeight(m::bold);
  connect(_finishButton, &ui::Button::clicked, this, [this] { spawn(_stopAndUpload()); });
  row->addWidget(_finishButton, 1, Qt::AlignLeft | Qt::AlignVCenter);
  return buttons;
}

// The upload does not drive these widgets directly: _refresh() sets the bar and the text from the
// same _state.uploadProgress, so they agree.
QWidget* RecordingScreen::_buildUploadProgress() {
  auto* uploading = new QWidget;
  auto* upColumn = new QVBoxLayout(uploading);
  upColumn->setContentsMargins(m::sides(m::pagePadding, m::rowGap, m::pagePadding));
  _progress = new ui::ProgressBar;
  _progress->setColor(ui::Theme::scheme().accent());
  _progress->setFixedSize(kProgressBarWidth, m::progressBarHeight);
  upColumn->addWidget(_progress, 0, Qt::AlignHCenter);
  _progressText = ui::label(QString(), ui::TextStyle::BodySmall);
  _progressText->setAlignment(Qt::AlignHCenter);
  upColumn->addWidget(_progressText);
  return uploading;
}

// Refills both rows from _state. A row whose list is empty is hidden, as its default chip alone
// would offer no choice; two teams give three chips, personal first. The new chips get their
// selection from the _refresh() at the end, which the early return for a note to self skips.
void RecordingScreen::_rebuildChips() {
  if (_state.options.selfMode || !_teamChips) return;
  auto t = l10n(this);
  _teamChips->clear();
  _teamChips->setVisible(!_state.teams.isEmpty());
  if (!_state.teams.isEmpty()) {
    _teamChips->addChip(t->personal(), std::nullopt, ui::Icon::Person);
    for (const auto& team : _state.teams) {
      // A missing name and an empty one are treated alike: both show the fallback text, while the
      // chip still carries the team's id.
      const QString name = team.name.value_or(QString());
      _teamChips->addChip(name.isEmpty() ? t->teamFallback() : name, team.id, ui::Icon::Groups);
    }
  }
  _templateChips->clear();
  _templateChips->setVisible(!_state.templates.isEmpty());
  if (!_state.templates.isEmpty()) {
    _templateChips->addChip(t->templateGeneral(), std::nullopt);
    for (const auto& item : _state.templates)
      _templateChips->addChip(item.label, item.id);
  }
  _refresh();
}

// The first test that holds wins, so the order ranks the stages: sending hides saving, saving
// hides starting, and a pause shows only once capture has a start time.
QString RecordingScreen::_hintText(const AppLocalizations& t) const {
  // The recording has stopped: it is being saved, then sent.
  if (_state.uploading) return t.recordingSendingHint();
  if (_state.finishing) return t.recordingSavingHint();
  // Nothing is captured yet: the recording is starting (also while the page before it stops what
  // it began).
  if (!_state.startedAt) return t.recordingStartingHint();
  if (_state.paused) return t.paused();
  return _state.options.selfMode ? t.selfListeningHint() : t.meetingListeningHint();
}

void RecordingScreen::_refresh() {
  if (!_clockLabel) return;
  auto t = l10n(this);
  _circle->setLevel(_state.level);
  _circle->setPaused(_state.paused);
  _meter->setLevels(_state.levels);
  setLabelText(_clockLabel, _clock());
  _clockLabel->setAccessibleName(_clock());
  setLabelText(_hint, _hintText(*t));
  // One check covers all three widgets, since _addChoices() creates them together. Selection and
  // consent are set from _state, so the state decides what shows after a click.
  if (_teamChips) {
    _teamChips->setSelectedValue(_state.teamId);
    _templateChips->setSelectedValue(_state.templateId);
    _consent->set(_state.consentNoted, _state.consentNoted ? t->consentNoted() : t->consentAsk());
  }
  _markButton->setIcon(_state.marks.isEmpty() ? ui::Icon::Star : ui::Icon::StarFilled);
  _markButton->setText(_state.marks.isEmpty() ? t->mark() : t->markN(_state.marks.size()));
  // Follows finishing, not uploading, so the progress row already shows while the recording is
  // still being saved.
  _bottom->setCurrentIndex(_state.finishing ? 1 : 0);
  _progress->setValue(_state.uploadProgress);
  // Rounded to the nearest percent: 0.376 gives 38, where a plain cast would give 37. So 0.996
  // reads as 100 before the upload is complete.
  setLabelText(_progressText, t->uploadingPercent(int(std::lround(_state.uploadProgress * 100))));
}
