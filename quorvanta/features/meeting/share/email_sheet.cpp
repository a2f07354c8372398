#include "features/meeting/share/email_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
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
    if (auto* sheet = dynamic_cast<ui::ResultSheet<bool>*>(ui::Overlay::containing(this))) sheet->done(false);
  });
  connect(_send, &QAbstractButton::clicked, this, [this] {
    if (auto* sheet = dynamic_cast<ui::ResultSheet<bool>*>(ui::Overlay::containing(this))) sheet->done(true);
  });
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
  const bool any = _anyEmail();
  _heading->setText(any ? t->emailMinutesTitle() : t->noEmailsOnFile());
  _line->setText(any                     ? t->emailMinutesBody()
                 : _state.rows.isEmpty() ? t->noParticipantsNameSpeakers()
                                         : t->addOneAddress());
  _send->setEnabled(any);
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
    edit->setAccessibleName(edit->text() + QStringLiteral(" ") + name->text());
    connect(edit, &QAbstractButton::clicked, this, [this, person] { spawn(_addEmail(person)); });
    line->addWidget(edit);
    _rowColumn->addWidget(row);
  }
}

QCoro::Task<> CollectEmailsSheet::_addEmail(PersonRef person) {
  QPointer<CollectEmailsSheet> self = this;
  bool saved = false;
  try {
    saved = co_await editPersonEmail(this, person);
  } catch (const std::exception& e) {
    // A failure while saving is told; the row keeps its address.
    if (mounted(self)) ui::showMessage(this, errorText(e));
    co_return;
  }
  if (!saved || !mounted(self)) co_return;
  try {
    const QList<QJsonObject> participants =
        co_await AppContext::of(this).api->meetings().listParticipants(_state.meetingId);
    if (mounted(self)) setRows(participants);
  } catch (const std::exception&) {
    // The edited person already holds the new address.
    if (mounted(self)) refresh();
  }
}

QCoro::Task<> emailAttendees(DetailHost* host) {
  // Messages go to the window: the answer may come after the meeting screen has closed.
  QPointer<QWidget> window = host->page()->window();
  QPointer<QWidget> page = host->page();
  const QString meetingId = host->meetingId();
  const auto t = l10n(page);
  // The minutes are sent once the sheet has closed, also when the page has gone meanwhile.
  Api& api = *AppContext::of(page).api;
  QList<QJsonObject> participants;
  try {
    participants = co_await api.meetings().listParticipants(meetingId);
  } catch (const std::exception& e) {
    if (window) ui::showMessage(window, errorText(e));
    co_return;
  }
  if (!mounted(page)) co_return;
  auto* sheet = new ui::ResultSheet<bool>(page);
  sheet->setShowDragHandle(true);
  sheet->setContent(new CollectEmailsSheet(meetingId, participants));
  const auto answer = co_await sheet->exec();
  if (!answer || !*answer) co_return;
  try {
    const QStringList sentTo = co_await api.minutes().emailMinutes(meetingId);
    if (window) ui::showMessage(window, t->sentToList(joinIsolated(sentTo, u", ")));
  } catch (const std::exception& e) {
    if (window) ui::showMessage(window, errorText(e));
  }
}
