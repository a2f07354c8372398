/*
 * Shows a meeting's participants as wrapping chips and runs the actions behind them. The speakers
 * passed in and the participant list loaded from the service meet in _state; refresh() rebuilds
 * the chips from both, and a tap recomputes the same chip list to find what was hit. Choices in a
 * sheet end in a callback to the owner, a person's page or a service call, and after adding or
 * removing somebody the row loads its list again. A change of _state must be followed by
 * refresh(), or the positions the chips hold go stale.
 */
#include "features/people/participants_sheet.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/people/person_actions_sheet.h"
#include "features/people/person_picker_sheet.h"
#include "features/people/person_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/tap_button.h"

namespace m = ui::metrics;

// Lays its items out in rows that wrap, from the reading start (mirrored right to left).
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(int spacing) : _spacing(spacing) {}
  // QLayout leaves deleting the items to its subclass. Just the layout items go here; the chip
  // widgets belong to their parent widget.
  ~FlowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { _items.append(item); }
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int i) const override { return i >= 0 && i < _items.size() ? _items[i] : nullptr; }
  QLayoutItem* takeAt(int i) override { return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override {
    QSize size;
    for (QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    return size;
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    place(rect, true);
  }

 private:
  // Returns the height used, 0 without items. Positions are computed left to right and mirrored at
  // the moment they are applied, so measuring and arranging wrap at the same places in both
  // directions.
  int place(const QRect& rect, bool apply) const {
    int x = rect.x(), y = rect.y(), lineHeight = 0;
    const Qt::LayoutDirection dir = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    for (QLayoutItem* item : _items) {
      const QSize hint = item->sizeHint();
      // The first item of a row is never wrapped, or an item that is too wide would leave an empty
      // row above it. Example: width 100, spacing 8, chips of 60 and 50. After the first, x is 68,
      // and 68 + 50 = 118 exceeds 100, so the second starts a new row.
      if (x > rect.x() && x + std::min(hint.width(), rect.width()) > rect.right() + 1) {
        x = rect.x();
        y += lineHeight + _spacing;
        lineHeight = 0;
      }
      // An item wider than the row (a chip with a long name) takes the row and elides its text.
      const QSize size(std::max(item->minimumSize().width(), std::min(hint.width(), rect.width())), hint.height());
      if (apply) item->setGeometry(QStyle::visualRect(dir, rect, QRect(QPoint(x, y), size)));
      x += size.width() + _spacing;
      lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
  }
  QList<QLayoutItem*> _items;
  int _spacing;
};

namespace {

// The choices of the sheets a speaker's chip opens.
enum class SpeakerChoice { Confirm, Rename, Page, Person };

// The amber of a name that was matched by voice and waits for confirmation.
const QColor kUnconfirmed(0xFFB45309);

// A participant chip's measures, read by its size and its painting: its height and corners, its
// ends, its icon (size, top, gap to the name), its trailing mark (gap from the name, size, top),
// the room kept beside the name, and its outline's width (wider while it has the focus).
struct ParticipantChipStyle {
  int height = 32;
  qreal corner = 8;
  int padding = 12;
  int iconSize = 18, iconTop = 7, iconGap = 6;
  int markGap = 4, markSize = 14, markTop = 9;
  int nameRoom = 2;
  qreal border = 1, focusBorder = 2;
};
constexpr ParticipantChipStyle kChip;

// One chip of the row: a leading icon in its colour, the text, and a small trailing mark.
class ParticipantChipButton : public ui::TapButton {
 public:
  // Question asks for a voice-matched name to be confirmed, Pencil marks the other speaker chips,
  // and None is for participants shown without a speaker label of the transcript.
  enum class Mark { None, Question, Pencil };
  ParticipantChipButton(ui::Icon icon, QColor iconColor, QString text, bool unnamed, Mark mark)
      : _icon(icon), _iconColor(iconColor), _unnamed(unnamed), _mark(mark) {
    setText(std::move(text));
    // The parameter hides the method of the same name and has been moved from, so the stored text
    // is read back through this.
    setAccessibleName(this->text());
    // As wide as its name, down to its marks and an ellipsis when the row is narrower: the name is
    // then cut at its end.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // With a mark, the chrome is 36 before the name, 30 after it and 2 of room, so a name 100 wide
  // asks for 168. Without a mark it asks for 150.
  QSize sizeHint() const override {
    return {chrome() + QFontMetrics(labelFont()).horizontalAdvance(text()), kChip.height};
  }
  QSize minimumSizeHint() const override {
    return {chrome() + QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("\u2026")), kChip.height};
  }

 protected:
  // The room before the name (the chip's start, the icon and the gap after it) and after it (the
  // mark, if any, and the chip's end).
  static int nameStart() { return kChip.padding + kChip.iconSize + kChip.iconGap; }
  int nameEnd() const { return (_mark == Mark::None ? 0 : kChip.markGap + kChip.markSize) + kChip.padding; }
  // The room beside the name.
  int chrome() const { return nameStart() + nameEnd() + kChip.nameRoom; }
  // Measuring and painting share this font; a difference between them could cut names that were
  // given enough room.
  QFont labelFont() const {
    QFont f = ui::font(ui::TextStyle::LabelLarge);
    f.setItalic(_unnamed);
    return f;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Scheme& s = ui::Theme::scheme();
    const Qt::LayoutDirection dir = layoutDirection();
    // A pen is centred on its path, so the box is pulled in by half the normal outline's width,
    // 0.5, to keep that line inside the widget.
    const qreal in = kChip.border / 2;
    const QRectF box = QRectF(rect()).adjusted(in, in, -in, -in);
    p.setPen(QPen(hasFocus() ? s.primary() : s.outlineVariant(), hasFocus() ? kChip.focusBorder : kChip.border));
    p.setBrush(underMouse() ? ui::withAlpha(s.onSurface(), 0.06) : QColor(Qt::transparent));
    p.drawRoundedRect(box, kChip.corner, kChip.corner);
    // From here on rectangles are written as for left-to-right text and mirrored by visualRect(),
    // which swaps the ends of the icon and the mark when the layout runs right to left.
    const QRect r = rect();
    ui::paintIcon(p, _icon,
                  QStyle::visualRect(dir, r, QRect(kChip.padding, kChip.iconTop, kChip.iconSize, kChip.iconSize)),
                  _iconColor);
    // nameRoom is not subtracted, so at its full sizeHint() width a chip has 2 pixels more than
    // the name's measured advance.
    const int textW = width() - nameStart() - nameEnd();
    p.setFont(labelFont());
    p.setPen(_unnamed ? s.outline() : s.onSurface());
    ui::drawText(&p, QStyle::visualRect(dir, r, QRect(nameStart(), 0, textW, height())),
                 int(QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter), text(), ui::Elide::End);
    const QRect mark = QStyle::visualRect(
        dir, r, QRect(width() - kChip.padding - kChip.markSize, kChip.markTop, kChip.markSize, kChip.markSize));
    if (_mark == Mark::Question) {
      QFont f = ui::font(ui::TextStyle::LabelLarge, m::bold);
      p.setFont(f);
      p.setPen(kUnconfirmed);
      p.drawText(mark, Qt::AlignCenter, QStringLiteral("?"));
    } else if (_mark == Mark::Pencil) {
      ui::paintIcon(p, ui::Icon::Edit, mark, s.outline());
    }
  }

 private:
  ui::Icon _icon;
  QColor _iconColor;
  bool _unnamed;
  Mark _mark;
};

}  // namespace

ParticipantsRow::ParticipantsRow(QString meetingId, Speakers speakers, OnRename onRename, OnConfirm onConfirm,
                                 QWidget* parent)
    : QWidget(parent), _onRename(std::move(onRename)), _onConfirm(std::move(onConfirm)) {
  // The state comes first, since refresh() below reads it. Until reload() has an answer the
  // participants are unset and count as an empty list, so the first chips shown are the speakers'.
  _state.meetingId = std::move(meetingId);
  _state.speakers = std::move(speakers);
  const auto l10n = AppLocalizations::of(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::itemGap);
  _heading = ui::label(l10n->participantsLabel().toUpper(), ui::TextStyle::LabelSmall);
  column->addWidget(_heading);
  _hint = ui::label(l10n->tapSpeakerHint(), ui::TextStyle::BodySmall);
  _hint->setWordWrap(true);
  ui::setTextColor(_hint, ui::ColorRole::Outline);
  column->addWidget(_hint);
  auto* chips = new QWidget;
  _flow = new FlowLayout(8);
  _flow->setContentsMargins(m::noMargins);
  chips->setLayout(_flow);
  column->addWidget(chips);
  _addButton = new ui::Button(l10n->addSomeoneSilent(), ui::Button::Variant::Text);
  _addButton->setIcon(ui::Icon::Add);
  _addButton->setAccessibleName(l10n->addSomeoneSilent());
  connect(_addButton, &ui::Button::clicked, this, [this] { spawn(_add()); });
  column->addWidget(_addButton, 0, Qt::AlignLeading);
  refresh();
  spawn(reload());
}

void ParticipantsRow::setSpeakers(Speakers speakers) {
  _state.speakers = std::move(speakers);
  refresh();
}

BoundTask<> ParticipantsRow::reload() {
  const auto answer = co_await attempt(AppContext::of(this).api->meetings().listParticipants(_state.meetingId));
  if (!answer) co_return;  // the row keeps what it showed
  QList<qv::Participant> participants;
  for (const QJsonObject& entry : *answer) participants.append(qv::Participant::fromJson(entry));
  _state.participants = meetingParticipants(participants);
  refresh();
}

QList<ParticipantChip> ParticipantsRow::_chips() const {
  return participantChips(_state.speakers.labels, _state.participants.value_or(QList<MeetingParticipant>{}),
                          _state.speakers.nameOf, _state.speakers.isAutoLabel);
}

void ParticipantsRow::refresh() {
  _hint->setVisible(needsSpeakerHint(_state.speakers.labels, _state.speakers.nameOf));
  // A rename callback can lead back here while the clicked chip's signal is still being delivered.
  // deleteLater() keeps the old button alive until control is back in the event loop, and the
  // layout drops its item when the button is destroyed.
  for (QWidget* chip : _chipWidgets) chip->deleteLater();
  _chipWidgets.clear();
  const QList<ParticipantChip> all = _chips();
  for (int i = 0; i < all.size(); ++i) {
    const ParticipantChip& chip = all[i];
    ParticipantChipButton* button;
    if (chip.kind == ParticipantChip::Kind::Speaker) {
      const auto mark = chip.autoMatched ? ParticipantChipButton::Mark::Question : ParticipantChipButton::Mark::Pencil;
      button =
          new ParticipantChipButton(ui::Icon::Mic, _state.speakers.colorOf(chip.label), chip.text, chip.unnamed, mark);
    } else {
      // A participant whose speaker label is not among the transcript's labels still gets the
      // microphone; one without a label gets the person icon.
      button = new ParticipantChipButton(chip.voice ? ui::Icon::Mic : ui::Icon::Person,
                                         ui::Theme::scheme().onSurfaceVariant(), chip.text, false,
                                         ParticipantChipButton::Mark::None);
    }
    // The button remembers just its position; the chip's data is looked up again at the tap.
    connect(button, &QAbstractButton::clicked, this, [this, i] { spawn(_tapChip(i)); });
    _flow->addWidget(button);
    _chipWidgets.append(button);
  }
  updateGeometry();
}

BoundTask<> ParticipantsRow::_tapChip(int index) {
  const QList<ParticipantChip> all = _chips();
  if (index < 0 || index >= all.size()) co_return;
  const ParticipantChip chip = all[index];
  // The chip's participant index refers to this same list. participantChips() chooses
  // SpeakerActions and PersonSheet only with an index of 0 or more, so the lookups below stay in
  // range.
  const QList<MeetingParticipant> participants = _state.participants.value_or(QList<MeetingParticipant>{});
  switch (chip.tap) {
    case ParticipantChip::Tap::Confirm: co_await _confirmSheet(chip.label, chip.text); break;
    case ParticipantChip::Tap::SpeakerActions:
      co_await _speakerActionSheet(chip.label, participants[chip.participant]);
      break;
    case ParticipantChip::Tap::Rename:
      if (_onRename) _onRename(chip.label);
      break;
    case ParticipantChip::Tap::PersonSheet: co_await _personSheet(participants[chip.participant]); break;
  }
}

BoundTask<> ParticipantsRow::_confirmSheet(QString label, QString name) {
  const auto l10n = AppLocalizations::of(this);
  QList<ui::SheetAction<SpeakerChoice>> actions{
      {ui::Icon::Check, l10n->yesThisIs(isolate(name)), l10n->yesThisIsSubtitle(), SpeakerChoice::Confirm,
       ui::ActionTone::Accent},
      {ui::Icon::Refresh, l10n->noSomeoneElse(), QString(), SpeakerChoice::Rename}};
  const std::optional<SpeakerChoice> picked = co_await ui::pickAction(this, actions);
  if (!picked) co_return;
  if (*picked == SpeakerChoice::Confirm) {
    // _onConfirm takes the label by reference; the copy in this coroutine's frame lives until the
    // awaited task ends.
    if (_onConfirm) co_await _onConfirm(label);
  } else if (_onRename) {
    _onRename(label);
  }
}

// Reached when the label has a name that needs no confirmation and a bound participant. Rename
// acts on the label, while Page and Person act on the participant.
BoundTask<> ParticipantsRow::_speakerActionSheet(QString label, MeetingParticipant participant) {
  const auto l10n = AppLocalizations::of(this);
  const QString name = participant.person->name;
  QList<ui::SheetAction<SpeakerChoice>> actions{
      {ui::Icon::Refresh, l10n->changeWhoSpokeHere(), l10n->onlyThisMeeting(), SpeakerChoice::Rename},
      {ui::Icon::Document, l10n->everythingWith(isolate(name)), l10n->meetingsTogetherAndTasks(), SpeakerChoice::Page},
      {ui::Icon::Person, l10n->personOptions(isolate(name)), l10n->personOptionsSubtitle(), SpeakerChoice::Person}};
  const std::optional<SpeakerChoice> picked = co_await ui::pickAction(this, actions);
  if (!picked) co_return;
  if (*picked == SpeakerChoice::Rename) {
    if (_onRename) _onRename(label);
  } else if (*picked == SpeakerChoice::Page) {
    _openPersonPage(participant.person);
  } else {
    co_await _personSheet(participant);
  }
}

BoundTask<> ParticipantsRow::_personSheet(MeetingParticipant participant) {
  // The lambdas below copy this shared pointer, so the person outlives a reload() that replaces
  // the participant list while the sheet is open. They return the tasks of member coroutines and
  // are not coroutines themselves, so no coroutine frame depends on their captures.
  const PersonRef person = participant.person;
  // The sheet runs its actions only while this row is there.
  co_await showPersonActions(
      this, person, [this] { return reload(); }, participant.speakerLabel, [this, person] { _openPersonPage(person); },
      [this, person] { return _remove(person); });
}

// Waits for the service before reloading: the chip stays until the removal has gone through, and a
// failure shows a message and skips the reload.
BoundTask<> ParticipantsRow::_remove(PersonRef person) {
  try {
    co_await AppContext::of(this).api->meetings().removeParticipant(_state.meetingId, person->id);
  } catch (const ApiException& e) {
    // The person stays on the meeting, as the service has them.
    ui::showMessage(this, errorText(e));
    co_return;
  }
  co_await reload();
}

// Without a navigator for this widget the call does nothing. The visit is spawned as a task of its
// own, so the caller does not wait for the page to close.
void ParticipantsRow::_openPersonPage(PersonRef person) {
  if (Navigator* navigator = Navigator::of(this)) spawn(_visitPerson(navigator, std::move(person)));
}

BoundTask<> ParticipantsRow::_visitPerson(Navigator* navigator, PersonRef person) {
  co_await openPersonScreen(navigator, person->id, person->name);
  co_await reload();
}

BoundTask<> ParticipantsRow::_add() {
  const auto l10n = AppLocalizations::of(this);
  const auto choice = co_await showPersonPicker(this, l10n->whoElseInRoom());
  if (!choice) co_return;
  try {
    MeetingsClient& meetings = AppContext::of(this).api->meetings();
    // A choice with an id is sent by id alone, one without by name alone, so the service gets
    // exactly one of the two.
    if (choice->id)
      co_await meetings.addParticipant(_state.meetingId, std::nullopt, *choice->id);
    else
      co_await meetings.addParticipant(_state.meetingId, choice->name, std::nullopt);
  } catch (const ApiException& e) {
    // Nobody was added: the row stays as the service has it.
    ui::showMessage(this, errorText(e));
    co_return;
  }
  spawn(reload());
}
