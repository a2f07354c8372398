#include "features/people/person_actions_sheet.h"

#include <QLabel>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// A fixed example of an address, shown in the empty e-mail field.
const QString kEmailExample = QStringLiteral("name@example.com");

// The choices of a person's action sheet.
enum class PersonChoice { Page, Name, Email, Remove };

QWidget* personHeader(const qv::Person& person, const std::optional<QString>& speakerLabel,
                      const AppLocalizations& l10n, Qt::LayoutDirection direction) {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(m::sides(m::dialogPadding, m::sheetTop, m::rowGap));
  column->setSpacing(m::tightGap);
  // Plain-text labels align by their own text's direction: a Latin name starts on the reading
  // side of the window all the same.
  const Qt::Alignment start = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
  auto* name = ui::label(person.name, ui::TextStyle::TitleMedium);
  name->setAlignment(start | Qt::AlignVCenter);
  column->addWidget(name);
  auto* line = ui::label(personActionsLine(person, speakerLabel, l10n), ui::TextStyle::BodySmall);
  line->setWordWrap(true);
  line->setAlignment(start | Qt::AlignTop);
  ui::setTextColor(line, ui::ColorRole::Outline);
  column->addWidget(line);
  return header;
}

// Saves an address (an empty one clears it) and, once the service took it, writes it into the
// record. Not bound to the page that asked: the record holds what the service saved also when
// that page closes meanwhile. Answers why nothing was saved, if nothing was: the service's
// refusal, or `taken` when another person already has the address.
QCoro::Task<std::optional<QString>> saveEmail(PeopleClient& people, PersonRef person, QString email, QString taken) {
  std::optional<QString> conflict;
  try {
    if (email.isEmpty())
      conflict = co_await people.patchPerson(person->id, std::nullopt, std::nullopt, true);
    else
      conflict = co_await people.patchPerson(person->id, std::nullopt, email);
  } catch (const ApiException& e) { co_return errorText(e); }
  if (conflict) co_return taken;
  person->email = email;
  co_return std::nullopt;
}

}  // namespace

BoundTask<> showPersonActions(QWidget* anchor, PersonRef person, PersonAction onChanged,
                              std::optional<QString> speakerLabel, std::function<void()> onOpenPage,
                              PersonAction onRemove) {
  const auto l10n = AppLocalizations::of(anchor);
  QList<ui::SheetAction<PersonChoice>> actions;
  if (onOpenPage)
    actions.append(
        {ui::Icon::Document, l10n->meetingsAndTasksTogether(), l10n->everythingAboutPerson(), PersonChoice::Page});
  actions.append({ui::Icon::Edit, l10n->fixName(), l10n->fixNameSubtitle(), PersonChoice::Name});
  actions.append({ui::Icon::Mail, person->email.isEmpty() ? l10n->addEmail() : l10n->changeEmail(), QString(),
                  PersonChoice::Email});
  if (onRemove) actions.append({ui::Icon::Delete, l10n->removeFromThisMeeting(), QString(), PersonChoice::Remove});
  QWidget* header = personHeader(*person, speakerLabel, *l10n, anchor->layoutDirection());
  const std::optional<PersonChoice> picked =
      co_await ui::pickAction(anchor, actions, ui::ActionSheetTop::withHeader(header));
  if (!picked) co_return;
  switch (*picked) {
    case PersonChoice::Page: onOpenPage(); break;
    case PersonChoice::Name:
      if (co_await fixPersonName(anchor, person)) co_await onChanged();
      break;
    case PersonChoice::Email:
      if (co_await editPersonEmail(anchor, person)) co_await onChanged();
      break;
    case PersonChoice::Remove: co_await onRemove(); break;
  }
}

BoundTask<bool> fixPersonName(QWidget* anchor, PersonRef person) {
  const auto l10n = AppLocalizations::of(anchor);
  PeopleClient& people = AppContext::of(anchor).api->people();
  const auto name =
      co_await ui::askLine(anchor, l10n->fixName(), person->name, QString(), l10n->cancel(), l10n->save());
  if (!name || name->isEmpty()) co_return false;
  const QString id = person->id;
  std::optional<QString> conflict;
  try {
    conflict = co_await people.patchPerson(id, *name);
  } catch (const ApiException& e) {
    // Nothing was saved: the page keeps the name the service has.
    ui::showMessage(anchor, errorText(e));
    co_return false;
  }
  if (conflict && !conflict->isEmpty()) {
    auto* dialog = new ui::ResultDialog<bool>(anchor);
    dialog->setTitle(l10n->nameAlreadyExists(isolate(*name)));
    dialog->setText(l10n->combinePeopleBody());
    dialog->addButton(l10n->cancel(), false);
    dialog->addButton(l10n->combineAction(), true, ui::Button::Variant::Filled);
    if (!(co_await dialog->exec()).value_or(false)) co_return true;
    try {
      co_await people.mergePerson(id, *conflict);
    } catch (const ApiException& e) {
      // The two stay apart, as the service has them.
      ui::showMessage(anchor, errorText(e));
      co_return false;
    }
  }
  co_return true;
}

BoundTask<bool> editPersonEmail(QWidget* anchor, PersonRef person) {
  const auto l10n = AppLocalizations::of(anchor);
  PeopleClient& people = AppContext::of(anchor).api->people();
  const auto email = co_await ui::askLine(anchor, l10n->emailForPerson(isolate(person->name)), person->email,
                                      kEmailExample, l10n->cancel(), l10n->save(), /*email=*/true);
  if (!email) co_return false;
  // The service refused the address (or could not be reached), or another person already has it:
  // say so, keep the old one.
  const std::optional<QString> refused = co_await saveEmail(people, person, *email, l10n->couldNotSaveTryAgain());
  if (refused) ui::showMessage(anchor, *refused);
  co_return !refused;
}
