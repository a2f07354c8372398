/*
 * Lets the user question one meeting and jump to a segment the answer cites. The content widget
 * keeps a single answer, which each new question replaces, and redraws from its state through
 * refresh(). A tapped card emits the segment's index, which closes the surrounding sheet as its
 * result; the opening task then passes it to the host.
 */
#include "features/meeting/ask/ask_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/meeting/detail_host.h"
#include "features/meeting/quote_card.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

// The limit of three applies before the range check, so a dropped citation is not replaced by a
// later one: with 10 segments, 7, 99, 2, 4 gives 7 and 2. Repeated citations stay repeated.
QList<int> citedSegments(const QList<int>& citations, int segmentCount) {
  QList<int> shown;
  for (int i = 0; i < citations.size() && i < 3; ++i)
    if (citations[i] >= 0 && citations[i] < segmentCount) shown << citations[i];
  return shown;
}

AskSheet::AskSheet(QString meetingId, QList<qv::Segment> segments, QWidget* parent) : QWidget(parent) {
  _state.meetingId = std::move(meetingId);
  _state.segments = std::move(segments);
  const auto t = l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::sheetMargins);
  column->setSpacing(m::rowGap);
  auto* title = ui::label(t->askThisMeeting(), ui::TextStyle::TitleLarge);
  ui::setTextStyle(title, ui::TextStyle::TitleLarge, m::bold);
  column->addWidget(title);

  const QuestionRow row = questionRow(t->askMeetingHint(), t->askThisMeeting(), t->send());
  _question = row.field;
  _sendButton = row.send;
  _ring = row.ring;
  column->addLayout(row.layout);
  connect(_sendButton, &QAbstractButton::clicked, this, [this] { spawn(_ask()); });
  connect(_question, &ui::TextField::submitted, this, [this] { spawn(_ask()); });

  _answer = ui::label(QString(), ui::TextStyle::BodyLarge);
  _answer->setWordWrap(true);
  _answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(_answer);
  _cardColumn = new QVBoxLayout;
  _cardColumn->setSpacing(m::itemGap);
  column->addLayout(_cardColumn);
  refresh();
}

BoundTask<> AskSheet::_ask() {
  const QString q = _question->text().trimmed();
  if (q.isEmpty() || _state.asking) co_return;
  _state.asking = true;
  // The old answer and its citations go before the wait, so they are not shown under the new
  // question.
  _state.answer.reset();
  _state.citations.clear();
  refresh();
  const auto reply =
      co_await attempt<std::exception>(AppContext::of(this).api->minutes().askMeeting(_state.meetingId, q));
  // A failure takes the place of the answer: its text appears in the same label, and without
  // citations no cards follow.
  _state.answer = reply ? reply->answer : std::optional<QString>(errorText(reply.error()));
  _state.citations = reply ? reply->citations : QList<int>();
  _state.asking = false;
  refresh();
}

void AskSheet::refresh() {
  _sendButton->setVisible(!_state.asking);
  _ring->setVisible(_state.asking);
  _answer->setVisible(_state.answer.has_value());
  _answer->setText(_state.answer.value_or(QString()));
  // The cards are rebuilt on each call. Deletion is left to the event loop, while the list is
  // emptied at once so that no later call touches them.
  for (QWidget* card : _cards) card->deleteLater();
  _cards.clear();
  if (!_state.answer) return;
  // Indexes outside the transcript have been dropped here, so the lookup below stays within the
  // list.
  for (int index : citedSegments(_state.citations, _state.segments.size())) {
    auto* card = quoteCard(_state.segments[index].text);
    connect(card, &ui::Card::clicked, this, [this, index] { emit segmentChosen(index); });
    _cardColumn->addWidget(card);
    _cards << card;
  }
}

namespace {

// Bound to the meeting's page: a quote chosen after it has gone leads nowhere.
BoundTask<> openAskSheetOn(QWidget* page, DetailHost* host) {
  // The cards quote the transcript as the service wrote it, also while a translation is shown.
  const QList<qv::Segment> segments = host->meeting().segments;
  auto* sheet = new ui::ResultSheet<int>(page);
  sheet->setShowDragHandle(true);
  auto* content = new AskSheet(host->meetingId(), segments);
  // The index counts in the segments copied above, the service's own transcript, and is handed on
  // unchanged to the jump.
  QObject::connect(content, &AskSheet::segmentChosen, sheet, [sheet](int index) { sheet->done(index); });
  sheet->setContent(content);
  sheet->setInitialFocus(content->questionField()->lineEdit());
  const std::optional<int> chosen = co_await sheet->exec();
  // Without a chosen segment the transcript stays where it is.
  if (chosen) host->jumpToSegment(*chosen);
}

}  // namespace

QCoro::Task<> openAskSheet(DetailHost* host) { return openAskSheetOn(host->page(), host); }
