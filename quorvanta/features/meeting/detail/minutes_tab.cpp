#include "features/meeting/detail/minutes_tab.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "api/models/meeting_notes.h"
#include "core/json_util.h"
#include "features/meeting/detail/detail_model.h"
#include "features/meeting/detail/fun_facts.h"
#include "features/people/participants_sheet.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/wrapping_label.h"

namespace m = ui::metrics;

namespace {

constexpr QMargins kMinutesMargins{20, 12, 20, 28};  // the text column's sides, above it and below it
constexpr int kMinutesHeadingTop = 18;               // room above a heading
// A detail line (a dash under a point), set in from the point.
constexpr int kMinutesDetailIndent = 22;
constexpr int kDotSize = 7;  // a minutes bullet
// A bullet's mark: as tall as the first line of its text, so that it stands centred on that line.
constexpr int kBulletMarkHeight = 20;

// The mark at the start of a bullet line: a small dot, a dash or an icon, in the outline colour.
class BulletMark : public QWidget {
 public:
  enum class Kind { Dot, Dash, Icon };
  BulletMark(Kind kind, ui::Icon icon = ui::Icon::None) : _kind(kind), _icon(icon) {
    setFixedSize(m::inlineIconSize, kBulletMarkHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = ui::Theme::scheme().outline();
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (_kind) {
      case Kind::Dot:
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(centre, kDotSize / 2.0, kDotSize / 2.0);
        break;
      case Kind::Dash:
        p.setPen(QPen(c, 1.5));
        p.drawLine(QPointF(3, centre.y()), QPointF(width() - 3, centre.y()));
        break;
      case Kind::Icon:
        ui::paintIcon(p, _icon, QRectF(0, (height() - m::inlineIconSize) / 2.0, m::inlineIconSize, m::inlineIconSize),
                      c);
        break;
    }
  }

 private:
  Kind _kind;
  ui::Icon _icon;
};

// A composed text as assistive technology reads it: without the isolates that lay its values out
// on the screen (screen readers read them as noise or spell them out).
QString withoutIsolates(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c.unicode() < 0x2066 || c.unicode() > 0x2069) out.append(c);
  return out;
}

QLabel* wrapped(const QString& text, ui::TextStyle style = ui::TextStyle::BodyMedium) {
  // Laid out in the direction of its sentence, also when it starts with a value of the other one.
  QLabel* l = ui::wrappingLabel(inSentenceDirection(text), style);
  // Read without the isolates that lay its values out on the screen.
  if (const QString read = withoutIsolates(text); read != l->text()) l->setAccessibleName(read);
  // The column's width bounds it: a selectable label would ask for the width its text document
  // gives a line that starts with a long name, and widen the whole tab past the window.
  l->setMinimumWidth(1);
  return l;
}

QWidget* bullet(const QString& text, BulletMark* mark, int indent = 0) {
  auto* row = new QWidget;
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(m::forDirection({indent, m::lineGap, m::none, m::lineGap}, row->layoutDirection()));
  box->setSpacing(m::textGap);
  box->addWidget(mark, 0, Qt::AlignTop);
  box->addWidget(wrapped(text), 1);
  return row;
}

QWidget* dotBullet(const QString& text, int indent = 0) {
  return bullet(text, new BulletMark(BulletMark::Kind::Dot), indent);
}
QWidget* iconBullet(const QString& text, ui::Icon icon) {
  return bullet(text, new BulletMark(BulletMark::Kind::Icon, icon));
}

QLabel* section(const QString& title) {
  auto* l = ui::label(title.toUpper(), ui::TextStyle::LabelLarge);
  ui::setTextStyle(l, ui::TextStyle::LabelLarge, m::extraBold);
  QFont f = l->font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  l->setFont(f);
  ui::setTextColor(l, ui::ColorRole::Accent);
  l->setContentsMargins(m::none, kMinutesHeadingTop, m::none, m::tightGap);
  return l;
}

// The thread link: which of the thread's meetings this one is.
ui::Button* threadLink(const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  int index = 0;
  for (int i = 0; i < in.thread.size(); ++i)
    if (in.thread[i].id == in.meetingId) {
      index = i;
      break;
    }
  auto* link = new ui::Button(l10n.partOfThread(index + 1, int(in.thread.size())), ui::Button::Variant::Text);
  link->setIcon(ui::Icon::Chat);
  link->setAccent(true);
  return link;
}

// The summary, the key takeaways and the decisions.
void addSummary(QVBoxLayout* box, const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  box->addWidget(section(l10n.sectionSummary()));
  auto* summary = wrapped(in.minutes.summary, ui::TextStyle::BodyLarge);
  box->addWidget(summary);
  if (!in.minutes.keyPoints.isEmpty()) {
    box->addWidget(section(l10n.sectionKeyTakeaways()));
    for (const QString& text : in.minutes.keyPoints) box->addWidget(dotBullet(text));
  }
  if (!in.minutes.decisions.isEmpty()) {
    box->addWidget(section(l10n.sectionDecisions()));
    for (const QString& text : in.minutes.decisions) box->addWidget(iconBullet(text, ui::Icon::Check));
  }
}

// The notes: each theme's title, its points and their details.
void addNotes(QVBoxLayout* box, const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  const QList<qv::NoteTheme> notes = qv::parseNotes(in.minutes.notes);
  if (notes.isEmpty()) return;
  box->addWidget(section(l10n.sectionNotes()));
  for (const qv::NoteTheme& theme : notes) {
    auto* title = ui::label(theme.theme, ui::TextStyle::TitleSmall);
    ui::setTextStyle(title, ui::TextStyle::TitleSmall, m::bold);
    title->setWordWrap(true);
    title->setContentsMargins(m::none, m::smallGap, m::none, m::lineGap);
    box->addWidget(title);
    for (const qv::NotePoint& point : theme.points) {
      box->addWidget(dotBullet(point.text));
      for (const QString& d : point.details)
        box->addWidget(bullet(d, new BulletMark(BulletMark::Kind::Dash), kMinutesDetailIndent));
    }
  }
}

// The last meeting's action items, each with its state's mark.
void addPreviousItems(QVBoxLayout* box, const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  if (in.minutes.previousActionItems.isEmpty()) return;
  box->addWidget(section(l10n.sectionFromLastMeeting()));
  for (const qv::PreviousActionItem& item : in.minutes.previousActionItems) {
    const PreviousItemLine line = previousItemLine(item);
    const ui::Icon icon = line.state == qv::PreviousItemStatus::Done      ? ui::Icon::CheckCircle
                          : line.state == qv::PreviousItemStatus::Dropped ? ui::Icon::Close
                                                                          : ui::Icon::Circle;
    box->addWidget(iconBullet(line.text, icon));
  }
}

// An action item's card: its state's mark, its task and the line under it (owner, due).
ui::Card* actionItemCard(const MinutesTab::Inputs& in, const AppLocalizations& l10n, const qv::ActionItem& item) {
  auto* card = new ui::Card(ui::Card::Variant::Outlined);
  const QString subtitle = actionItemSubtitle(l10n, in.meeting, item, QDateTime::currentDateTime());
  // A stop for Tab, read as the item (whether it is done, its task, owner and due). The mark
  // beside it only tells the state (a tick once done, a dot while open): the task list ticks.
  card->setFocusPolicy(Qt::TabFocus);
  ui::setAccessibleRole(card, QAccessible::ListItem);
  card->setAccessibleName(
      withoutIsolates((item.done ? l10n.doneWithTask(item.task) : item.task) + QStringLiteral(", ") + subtitle));
  auto* row = new QHBoxLayout;
  row->setSpacing(m::rowGap);
  row->addWidget(
      item.done ? new BulletMark(BulletMark::Kind::Icon, ui::Icon::CheckCircle) : new BulletMark(BulletMark::Kind::Dot),
      0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  auto* task = wrapped(item.task, ui::TextStyle::BodyLarge);
  ui::setTextStyle(task, ui::TextStyle::BodyLarge, m::bold);
  if (item.done) {
    // Struck through, as the task list shows a done task.
    QFont struck = task->font();
    struck.setStrikeOut(true);
    task->setFont(struck);
    ui::setTextColor(task, ui::ColorRole::OnSurfaceVariant);
  }
  texts->addWidget(task);
  auto* sub = wrapped(subtitle, ui::TextStyle::BodySmall);
  ui::setTextColor(sub, ui::ColorRole::OnSurfaceVariant);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  card->contentLayout()->addLayout(row);
  return card;
}

// The action items, then the follow-ups.
void addActionItems(QVBoxLayout* box, const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  if (!in.minutes.actionItems.isEmpty()) {
    box->addWidget(section(l10n.sectionActionItems()));
    for (const qv::ActionItem& item : in.minutes.actionItems) box->addWidget(actionItemCard(in, l10n, item));
  }
  if (!in.minutes.followUps.isEmpty()) {
    box->addWidget(section(l10n.sectionFollowUps()));
    for (const QString& text : in.minutes.followUps) box->addWidget(iconBullet(text, ui::Icon::Calendar));
  }
}

// Who spoke: a name, a bar of the share and its figures per speaker.
void addWhoSpoke(QVBoxLayout* box, const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  if (in.talkShares.isEmpty()) return;
  box->addWidget(section(l10n.sectionWhoSpoke()));
  for (const qv::TalkShare& share : in.talkShares) {
    const QString& label = share.speaker;
    auto* row = new QHBoxLayout;
    row->setSpacing(m::itemGap);
    // A long name wraps within its column.
    QLabel* name = wrapped(in.meeting.speakerName(label), ui::TextStyle::BodyMedium);
    name->setMinimumWidth(60);
    name->setMaximumWidth(160);
    row->addWidget(name);
    auto* bar = new ui::ProgressBar;
    bar->setFixedHeight(8);
    bar->setColor(ui::Theme::scheme().accent());
    bar->setValue(share.share);
    row->addWidget(bar, 1);
    auto* figures = ui::label(talkShareText(share), ui::TextStyle::BodySmall);
    ui::setTextColor(figures, ui::ColorRole::OnSurfaceVariant);
    row->addWidget(figures);
    box->addLayout(row);
  }
}

// Fun facts: the meeting's own transcript, never a translation.
void addFunFacts(QVBoxLayout* box, const MinutesTab::Inputs& in, const AppLocalizations& l10n) {
  const auto facts = funFacts(in.meeting.segments, in.meeting.id, l10n,
                              [&](const QString& label) { return in.meeting.speakerName(label); });
  if (!facts) return;
  box->addWidget(section(l10n.sectionFunFacts()));
  box->addWidget(iconBullet(facts->words, ui::Icon::Chat));
  box->addWidget(iconBullet(facts->talkingTime, ui::Icon::Mic));
  if (facts->longestMonologue) box->addWidget(iconBullet(*facts->longestMonologue, ui::Icon::Person));
  if (facts->typedPages) box->addWidget(iconBullet(*facts->typedPages, ui::Icon::Document));
  if (facts->wordScale) box->addWidget(iconBullet(*facts->wordScale, ui::Icon::Checklist));
  auto* wink = wrapped(facts->wink, ui::TextStyle::BodyMedium);
  QFont italic = wink->font();
  italic.setItalic(true);
  wink->setFont(italic);
  ui::setTextColor(wink, ui::ColorRole::Outline);
  box->addWidget(wink);
  for (const SpeakerShare& s : facts->speakers) {
    box->addSpacing(m::smallGap);
    auto* line = new QHBoxLayout;
    // A long name wraps within the column; the figures keep the end.
    line->addWidget(wrapped(s.name, ui::TextStyle::BodyMedium), 1);
    auto* figures = ui::label(s.line, ui::TextStyle::BodySmall);
    ui::setTextColor(figures, ui::ColorRole::OnSurfaceVariant);
    line->addWidget(figures);
    box->addLayout(line);
    auto* bar = new ui::ProgressBar;
    bar->setFixedHeight(4);
    bar->setColor(speakerColor(s.speaker));
    bar->setValue(s.fraction);
    box->addWidget(bar);
  }
}

}  // namespace

MinutesTab::MinutesTab(QWidget* parent) : QScrollArea(parent) {
  // A stop of its own, so that the minutes scroll with the keys: read as the document it is.
  ui::setAccessibleRole(this, QAccessible::Document);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
}

void MinutesTab::show(const Inputs& inputs, const AppLocalizations& l10n, ParticipantsRow* participants) {
  if (_shown == inputs) return;
  _shown = inputs;
  _rebuild(l10n, participants);
}

QStringList MinutesTab::_texts() const {
  QStringList out;
  if (!_column) return out;
  for (auto* l : _column->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  for (auto* b : _column->findChildren<ui::Button*>()) out << b->text();
  return out;
}

void MinutesTab::_rebuild(const AppLocalizations& l10n, ParticipantsRow* participants) {
  const Inputs& in = *_shown;
  if (participants) participants->setParent(nullptr);
  // The column is made anew inside the same scrolled widget: the scroll stays where the reader is
  // (a star, a deleted recording or the speaking shares change a line, not the page).
  if (!widget()) {
    auto* outer = new QWidget;
    (new QHBoxLayout(outer))->setContentsMargins(m::noMargins);
    setWidget(outer);
  }
  QWidget* old = _column;
  _column = new QWidget;
  _column->setMaximumWidth(m::readingColumn);
  widget()->layout()->addWidget(_column);
  delete old;
  _box = new QVBoxLayout(_column);
  _box->setContentsMargins(kMinutesMargins);
  _box->setSpacing(m::tightGap);
  QVBoxLayout* box = _box;

  if (!in.thread.isEmpty()) {
    ui::Button* link = threadLink(in, l10n);
    connect(link, &ui::Button::clicked, this, &MinutesTab::threadRequested);
    box->addWidget(link, 0, Qt::AlignLeading);
  }
  // Header line.
  if (const auto header = minutesHeaderLine(l10n, l10n.localeName, in.meeting, in.minutes)) {
    auto* l = wrapped(*header, ui::TextStyle::BodySmall);
    ui::setTextColor(l, ui::ColorRole::Outline);
    box->addWidget(l);
  }
  if (participants) {
    box->addSpacing(m::itemGap);
    box->addWidget(participants);
  }
  addSummary(box, in, l10n);
  addNotes(box, in, l10n);
  addPreviousItems(box, in, l10n);
  addActionItems(box, in, l10n);
  addWhoSpoke(box, in, l10n);
  addFunFacts(box, in, l10n);
  _addButtons(l10n);
  box->addStretch();
  // Shown with its content at once, so the next layout pass measures the whole column and the
  // scroll keeps its place (a column still hidden would measure nothing for a moment).
  _column->show();
}

// The follow-up and export buttons.
void MinutesTab::_addButtons(const AppLocalizations& l10n) {
  _box->addSpacing(m::sectionGap);
  auto button = [&](const QString& text, ui::Icon icon, void (MinutesTab::*signal)()) {
    auto* b = new ui::Button(text, ui::Button::Variant::Outlined);
    b->setIcon(icon);
    connect(b, &ui::Button::clicked, this, signal);
    _box->addWidget(b);
    _box->addSpacing(m::smallGap);
  };
  button(l10n.recordFollowUpMeeting(), ui::Icon::Mic, &MinutesTab::followUpRequested);
  button(l10n.shareMinutesPdf(), ui::Icon::Document, &MinutesTab::sharePdfRequested);
  button(l10n.shareTranscriptMd(), ui::Icon::Share, &MinutesTab::shareMdRequested);
}
