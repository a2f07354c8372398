/*
 * Asks the user whether to email a meeting's minutes to its participants, and sends them on a yes.
 * emailAttendees() leads the way: askToEmail() reads the participants and shows CollectEmailsSheet
 * inside a ResultSheet, and sendMinutes() runs only when that sheet ends with true. Inside the
 * sheet, setRows() fills _state.rows and refresh() rebuilds the view from them. Each row can start
 * _addEmail(), which edits one address and reads the list again. Failures are shown as messages
 * instead of being passed on to the caller.
 */
#include "features/meeting/share/email_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/meeting/detail_host.h"
#include "features/people/person_actions_sheet.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// An address of blanks alone counts as none, both for the row's texts and for enabling Send.
QString addressOf(const qv::Person& person) { return person.email.trimmed(); }

}  // namespace

CollectEmailsSheet::CollectEmailsSheet(QString id, const QList<QJsonObject>& participants, QWidget* parent)
    : QWidget(parent) {
  _state.meetingId = std::move(id);
  const auto t = l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::sheetMargins);
  column->setSpacing(m::itemGap);
  _heading = ui::label(QString(), ui::TextStyle::TitleLarge);
  ui::setTextStyle(_heading, ui::TextStyle::TitleLarge, m::bold);
  _heading->setWordWrap(true);
  column->addWidget(_heading);
  _line = ui::label(QString(), ui::TextStyle::BodyMedium);
  _line->setWordWrap(true);
  ui::setTextColor(_line, ui::ColorRole::OnSurfaceVariant);
  column->addWidget(_line);
  _rowColumn = new QVBoxLayout;
  _rowColumn->setSpacing(m::tightGap);
  column->addLayout(_rowColumn);
  auto* hint = ui::label(t->managePeopleHint(), ui::TextStyle::BodySmall);
  hint->setWordWrap(true);
  ui::setTextColor(hint, ui::ColorRole::Outline);
  column->addWidget(hint);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(m::rowGap);
  _notNow = new ui::Button(t->notNow(), ui::Button::Variant::Outlined);
  _send = new ui::Button(t->send(), ui::Button::Variant::Filled);
  for (ui::Button* b : {_notNow, _send}) {
    b->setAccessibleName(b->text());
    buttons->addWidget(b, 1);
  }
  column->addSpacing(m::itemGap);
  column->addLayout(buttons);
  connect(_notNow, &QAbstractButton::clicked, this, [this] {
    // The enclosing sheet is looked up at the click, since this widget is built before it is
    // placed in one. Outside a ResultSheet the button does nothing.
    if (auto* sheet = dynamic_cast<ui::ResultSheet<bool>*>(ui::Overlay::containing(this))) sheet->done(false);
  });
  connect(_send, &QAbstractButton::clicked, this, [this] {
    if (auto* sheet = dynamic_cast<ui::ResultSheet<bool>*>(ui::Overlay::containing(this))) sheet->done(true);
  });
  // Has to follow the building above, as refresh() uses the labels, the Send button and the row
  // column.
  setRows(participants);
}

bool CollectEmailsSheet::_anyEmail() const {
  for (const PersonRef& person : _state.rows)
    if (!addressOf(*person).isEmpty()) return true;
  return false;
}

void CollectEmailsSheet::setRows(const QList<QJsonObject>& participants) {
  _state.rows.clear();
  for (const QJsonObject& participant : participants)
    _state.rows.append(makePerson(qv::Participant::fromJson(participant).person));
  refresh();
}

void CollectEmailsSheet::refresh() {
  const auto t = l10n(this);
  // One address is enough to send: with three participants and one address Send is enabled, and
  // the other two rows offer to add theirs.
  const bool any = _anyEmail();
  _heading->setText(any ? t->emailMinutesTitle() : t->noEmailsOnFile());
  // Tells two cases without addresses apart: no participants at all, where speakers need naming
  // first, and participants who lack an address.
  _line->setText(any                     ? t->emailMinutesBody()
                 : _state.rows.isEmpty() ? t->noParticipantsNameSpeakers()
                                         : t->addOneAddress());
  _send->setEnabled(any);
  // takeAt() hands the item over, and an item does not own its widget, so both are deleted here.
  // Leaving the widget would keep the old row on screen.
  while (QLayoutItem* item = _rowColumn->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const PersonRef& person : _state.rows) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(m::symmetric(m::none, m::tightGap));
    line->setSpacing(m::rowGap);
    auto* icon = new QLabel;
    icon->setPixmap(ui::icon(ui::Icon::Person, ui::Theme::scheme().onSurfaceVariant()).pixmap(24, 24));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(m::none);
    auto* name = ui::label(person->name, ui::TextStyle::BodyLarge);
    ui::setTextStyle(name, ui::TextStyle::BodyLarge, m::semiBold);
    texts->addWidget(name);
    const QString address = addressOf(*person);
    if (!address.isEmpty()) {
      auto* mail = ui::label(address, ui::TextStyle::BodySmall);
      ui::setTextColor(mail, ui::ColorRole::OnSurfaceVariant);
      texts->addWidget(mail);
    }
    line->addLayout(texts, 1);
    auto* edit = new ui::Button(address.isEmpty() ? t->addEmail() : t->changeEmail(), ui::Button::Variant::Text);
    // The person's name is added so that the otherwise identical buttons can be told apart when
    // read out.
    edit->setAccessibleName(edit->text() + QStringLiteral(" ") + name->text());
    // Captures the person and not a row index, because setRows() may replace the rows while the
    // edit is open.
    connect(edit, &QAbstractButton::clicked, this, [this, person] { spawn(_addEmail(person)); });
    line->addWidget(edit);
    _rowColumn->addWidget(row);
  }
}

BoundTask<> CollectEmailsSheet::_addEmail(PersonRef person) {
  const auto saved = co_await attempt<std::exception>(editPersonEmail(this, person));
  // A failure while saving is told; the row keeps its address.
  if (!saved) {
    ui::showMessage(this, errorText(saved.error()));
    co_return;
  }
  // The edit ended without an error but with nothing saved, so the rows are still right.
  if (!*saved) co_return;
  // Read again from the service, so the rows show what is stored there and Send follows the new
  // state.
  const auto participants =
      co_await attempt<std::exception>(AppContext::of(this).api->meetings().listParticipants(_state.meetingId));
  if (participants)
    setRows(*participants);
  else
    refresh();  // the edited person already holds the new address
}

namespace {

// Bound to the window, as is the sending below: the answers may come after the meeting's page
// has closed, and are told there.
BoundTask<std::optional<QList<QJsonObject>>> readParticipants(QWidget* window, Api& api, QString meetingId) {
  auto participants = co_await attempt<std::exception>(api.meetings().listParticipants(meetingId));
  // An empty optional means the read failed and the user has been told; a meeting without
  // participants gives an empty list instead and still opens the sheet.
  if (!participants) {
    ui::showMessage(window, errorText(participants.error()));
    co_return std::nullopt;
  }
  co_return std::move(*participants);
}

// The minutes go out once the user has said so, also when the page has closed meanwhile.
BoundTask<> sendMinutes(QWidget* window, Api& api, QString meetingId) {
  const auto sentTo = co_await attempt<std::exception>(api.minutes().emailMinutes(meetingId));
  // On success the message names the recipients the service returned, not the rows the sheet
  // showed.
  ui::showMessage(window, sentTo ? l10n(window)->sentToList(joinIsolated(*sentTo, u", ")) : errorText(sentTo.error()));
}

// Bound to the page: the participants, the sheet and the user's answer, whether to send.
BoundTask<bool> askToEmail(QWidget* page, QWidget* window, Api& api, QString meetingId) {
  const auto participants = co_await readParticipants(window, api, meetingId);
  if (!participants) co_return false;
  auto* sheet = new ui::ResultSheet<bool>(page);
  sheet->setShowDragHandle(true);
  sheet->setContent(new CollectEmailsSheet(meetingId, *participants));
  const auto answer = co_await sheet->exec();
  // A sheet closed without either button gives no answer, which counts as a no: only an explicit
  // true sends.
  co_return answer&&* answer;
}

}  // namespace

// Not bound to the page: once the user has said Send, the minutes go out and the answer is told
// in the window, also when the page has closed meanwhile.
QCoro::Task<> emailAttendees(DetailHost* host) {
  // All that is needed from the host and the page is read before the first co_await, since both
  // may be gone when it resumes. The id is a copy for the same reason, and from then on
  // sendMinutes() relies only on the window and the api.
  QWidget* page = host->page();
  QWidget* window = page->window();
  const QString meetingId = host->meetingId();
  Api& api = *AppContext::of(page).api;
  if (co_await askToEmail(page, window, api, meetingId)) co_await sendMinutes(window, api, meetingId);
}
