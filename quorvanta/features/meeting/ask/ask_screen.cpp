/*
 * Builds a page that sends a question to the service's account-wide search and puts each answer as
 * a card above the earlier ones. Typing cuts the text to the character limit before the counter is
 * brought up to date. A request changes the state first and then calls refresh(), which derives
 * the visible controls, the shown stack page and the missing cards from it. A failed request shows
 * a message and adds no history entry.
 */
#include "features/meeting/ask/ask_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/meeting/quote_card.h"
#include "features/routes.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

// The number of characters as the user sees them, and the position after the first `limit`.
struct Graphemes {
  int count = 0;
  int endOfLimit = -1;  // UTF-16 position after the limit-th character; -1 while within it
};

// Steps from one grapheme boundary to the next, so a letter with combining marks counts once
// however many UTF-16 units it takes. With limit 3, "abcd" has boundaries at 1, 2, 3 and 4: count
// ends at 4 and endOfLimit at 3. An empty text gives 0 and -1.
Graphemes graphemes(const QString& text, int limit) {
  Graphemes out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() != -1) {
    ++out.count;
    if (out.count == limit) out.endOfLimit = finder.position();
  }
  // A text of exactly `limit` characters has set the position in the loop, but nothing follows it
  // to cut off.
  if (out.count <= limit) out.endOfLimit = -1;
  return out;
}

}  // namespace

AskScreen::AskScreen(QWidget* parent) : Page(parent) {
  const auto t = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, t->askYourMeetings(), backButtonTooltip(*t), m::formColumn);

  auto* column = new QWidget;
  auto* inner = new QVBoxLayout(column);
  inner->setContentsMargins(m::sides(m::pagePadding, m::pageTop, m::none));
  inner->setSpacing(m::tightGap);
  const QuestionRow row = questionRow(t->askHint(), t->askYourMeetings(), t->send());
  _question = row.field;
  _send = row.send;
  _ring = row.ring;
  inner->addLayout(row.layout);
  _counter = ui::label(QString(), ui::TextStyle::BodySmall);
  _counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  ui::setTextColor(_counter, ui::ColorRole::OnSurfaceVariant);
  inner->addWidget(_counter);

  // The order of the two pages matters: refresh() picks index 0 for the empty state and 1 for the
  // cards.
  _body = new QStackedWidget;
  _body->addWidget(_emptyState());
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  _cardColumn = new QVBoxLayout(list);
  _cardColumn->setContentsMargins(m::none, m::itemGap, m::none, m::leadingGap);
  _cardColumn->setSpacing(m::rowGap);
  // The stretch stays last because cards are inserted at index 0; it keeps a few cards at the top
  // instead of spread over the height.
  _cardColumn->addStretch();
  scroll->setWidget(list);
  _body->addWidget(scroll);
  inner->addWidget(_body, 1);
  frame.body->addWidget(column);

  connect(_send, &QAbstractButton::clicked, this, [this] { spawn(_ask()); });
  connect(_question, &ui::TextField::submitted, this, [this] { spawn(_ask()); });
  // The cut comes first, so that the counter is computed from the shortened text.
  connect(_question, &ui::TextField::textChanged, this, [this] {
    limitQuestion();
    refresh();
  });
  setFirstFocus(_question->lineEdit());
  // Queued, so that the focus is asked for from the event loop, after the constructor has
  // returned.
  QMetaObject::invokeMethod(_question->lineEdit(), qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
  refresh();
}

// Cuts at a character boundary, never inside a surrogate pair. What is left holds exactly the
// limit, so a second pass changes nothing.
void AskScreen::limitQuestion() {
  const QString text = _question->text();
  const Graphemes g = graphemes(text, kQuestionLimit);
  if (g.endOfLimit >= 0) _question->setText(text.left(g.endOfLimit));
}

// Can be called at any time and repeatedly: it sets everything from the field and the state, and
// builds only the cards that are still missing.
void AskScreen::refresh() {
  const int count = graphemes(_question->text(), kQuestionLimit).count;
  // The counter first appears at 401 characters. It counts the text untrimmed, spaces at the ends
  // included.
  _counter->setVisible(count > kQuestionCounterFrom);
  _counter->setText(QStringLiteral("%1/%2").arg(count).arg(kQuestionLimit));
  _send->setVisible(!_state.busy);
  _ring->setVisible(_state.busy);
  _body->setCurrentIndex(_state.history.isEmpty() ? 0 : 1);
  // The cards follow the history: a new entry is put on top.
  while (_cards.size() < _state.history.size()) {
    // Takes the oldest entry without a card. With two cards and three entries the index is 3 - 1 -
    // 2 = 0, the newest; with no cards and two entries it is 1, then 0. This relies on entries
    // only being added at the front.
    QWidget* card = _qaCard(_state.history[_state.history.size() - 1 - _cards.size()]);
    _cardColumn->insertWidget(0, card);
    _cards.prepend(card);
  }
}

BoundTask<> AskScreen::_ask() {
  const QString q = _question->text().trimmed();
  // Enter can still arrive while the send button is hidden, so a running request is checked here
  // too. A question under two UTF-16 units is dropped without a message.
  if (q.size() < 2 || _state.busy) co_return;
  const auto t = l10n(this);
  // The field counts characters, this check UTF-16 units: 300 emoji of two units each count as 300
  // there and 600 here.
  if (q.size() > kQuestionLimit) {
    // Characters that take two UTF-16 units each (emoji) pass the field and are refused here.
    ui::showMessage(this, t->keepQuestionUnder500());
    co_return;
  }
  // Set before the wait, so that a second submission meanwhile ends at the check above.
  _state.busy = true;
  refresh();
  try {
    const qv::AccountAnswer reply = co_await AppContext::of(this).api->search().ask(q);
    QA entry{q, reply.answer, reply.sources};
    _state.history.prepend(entry);
    // Reached only after a reply; when the request throws, the question stays in the field for
    // another try.
    _question->setText(QString());
  } catch (const std::exception& e) { ui::showMessage(this, errorText(e)); }
  // Runs after success and failure alike, since the handler does not rethrow; otherwise the screen
  // would refuse further questions.
  _state.busy = false;
  refresh();
}

QWidget* AskScreen::_qaCard(const QA& entry) {
  auto* card = new QWidget;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::itemGap);
  auto* question = ui::label(entry.question, ui::TextStyle::TitleMedium);
  ui::setTextStyle(question, ui::TextStyle::TitleMedium, m::extraBold);
  question->setWordWrap(true);
  column->addWidget(question);
  auto* answer = ui::label(entry.answer, ui::TextStyle::BodyLarge);
  answer->setWordWrap(true);
  answer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(answer);
  for (const qv::AskSource& source : entry.sources) column->addWidget(_sourceTile(source));
  return card;
}

// Shows one meeting behind an answer. The date and the quote each take up room only when there is
// one.
QWidget* AskScreen::_sourceTile(const qv::AskSource& source) {
  const auto t = l10n(this);
  auto* card = new ui::Card(ui::Card::Variant::Filled);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(m::noMargins);
  row->setSpacing(m::rowGap);
  auto* icon = new QLabel;
  icon->setPixmap(ui::icon(ui::Icon::Document, ui::Theme::scheme().accent()).pixmap(24, 24));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  // The fallback stands in for a missing title only; a title that is present but empty is shown as
  // it is.
  const QString shownTitle = source.title.value_or(t->meetingFallbackTitle());
  auto* titleText = new ClampedText(shownTitle, 1, ui::TextStyle::TitleSmall, false, m::bold);
  texts->addWidget(titleText);
  const std::optional<QString> date =
      formatLocalDate(source.startedAt, QStringLiteral("EEE d MMM, h:mm a"), t->localeName);
  if (date) {
    auto* when = ui::label(*date, ui::TextStyle::BodySmall);
    ui::setTextColor(when, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(when);
  }
  const QString& quote = source.quote;
  if (!quote.isEmpty()) texts->addWidget(new ClampedText(curlyQuoted(quote), 3, ui::TextStyle::BodyMedium, true));
  row->addLayout(texts, 1);
  card->contentLayout()->addLayout(row);
  card->setAccessibleName(shownTitle);
  // Copied for the click handler, which runs long after the `source` reference has ended.
  const QString id = source.meetingId;
  // A source without a meeting id is still listed, but leads nowhere.
  card->setClickable(!id.isEmpty());
  connect(card, &ui::Card::clicked, this, [this, id] {
    Navigator* navigator = Navigator::of(this);
    if (!id.isEmpty() && navigator) spawn(Routes::of(this).openMeeting(navigator, id, std::nullopt));
  });
  return card;
}

QWidget* AskScreen::_emptyState() {
  const auto t = l10n(this);
  auto* empty = new QWidget;
  auto* column = new QVBoxLayout(empty);
  column->setContentsMargins(m::uniform(m::dialogPadding));
  column->setSpacing(m::itemGap);
  // This stretch and the one at the end share the spare height, which centres the content
  // vertically.
  column->addStretch();
  auto* icon = new QLabel;
  icon->setPixmap(ui::icon(ui::Icon::Chat, ui::withAlpha(ui::Theme::scheme().accent(), 0.4), 64).pixmap(64, 64));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  auto* title = ui::label(t->askEmptyTitle(), ui::TextStyle::TitleMedium);
  ui::setTextStyle(title, ui::TextStyle::TitleMedium, m::bold);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  auto* body = ui::label(t->askEmptyBody(), ui::TextStyle::BodyMedium);
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  ui::setTextColor(body, ui::ColorRole::Outline);
  column->addWidget(body);
  column->addStretch();
  return empty;
}

QCoro::Task<> openAskScreen(Navigator* navigator) { co_await navigator->push(new AskScreen); }
