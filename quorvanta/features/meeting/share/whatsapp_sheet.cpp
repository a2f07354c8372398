/*
 * Collects the people a message can be written for, lets the user choose one of them and the
 * sections in a sheet, then formats the minutes as text and passes it to the share route. The
 * slots write into one shared MessageChoice, which the coroutine reads after the sheet has been
 * answered. The sheet itself answers only whether to go on.
 */
#include "features/meeting/share/whatsapp_sheet.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "core/async.h"
#include "core/bound_task.h"
#include "features/meeting/detail_host.h"
#include "features/meeting/meeting_fields.h"
#include "features/routes.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "l10n/whatsapp_text.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

QStringList whatsappPeople(const qv::Meeting& meeting, const qv::Minutes& minutes) {
  QStringList people;
  const auto add = [&people](const QString& name) {
    const QString trimmed = name.trimmed();
    // Compared after trimming and with case: "Ana " and "Ana" give one entry, "ana" would be a
    // second one.
    if (!trimmed.isEmpty() && !people.contains(trimmed)) people << trimmed;
  };
  // The loop visits the map's values, the names, and not its keys, the speaker labels.
  for (const QString& name : meeting.speakerNames) add(name);
  for (const qv::ActionItem& item : minutes.actionItems) {
    // The owner is resolved to a name before it is compared, so an owner given as a speaker label
    // does not repeat a speaker already in the list.
    const QString shown = meeting.speakerName(item.owner.value_or(QString())).trimmed();
    if (shown != QLatin1String("Unassigned")) add(shown);
  }
  return people;
}

namespace {

// These keys serve three purposes: the order of the checkboxes, the lookup of their labels and the
// choice passed to the formatter.
const QStringList kSections{QStringLiteral("summary"), QStringLiteral("key_points"), QStringLiteral("decisions"),
                            QStringLiteral("action_items"), QStringLiteral("follow_ups")};

// The starting choice is the summary alone, written for everyone; no person means everyone.
struct MessageChoice {
  QSet<QString> sections{QStringLiteral("summary")};
  std::optional<QString> person;
};

// Bound to the meeting's page: a message chosen there is shared from there.
BoundTask<> shareWhatsappTextOn(QWidget* page, DetailHost* host) {
  // Meeting and minutes are copied before the sheet opens, so the message is written from what was
  // on display then, even if the host's data changes while the user chooses.
  const qv::Meeting meeting = host->meeting();
  const qv::Minutes minutes = host->minutesOnDisplay();
  const QStringList people = whatsappPeople(meeting, minutes);
  const auto t = l10n(page);
  auto choice = std::make_shared<MessageChoice>();

  auto* sheet = new ui::ResultSheet<bool>(page);
  sheet->setShowDragHandle(true);
  auto* content = new ui::SheetScaffold(t->whatGoesInMessage());
  if (!people.isEmpty()) {
    // A person's name, none for everyone.
    auto* chips = new ui::ChipRow<std::optional<QString>>(ui::ChipRowBase::Mode::Choice, /*scrolling=*/true);
    chips->addChip(t->everyone(), std::nullopt);
    for (const QString& name : people) chips->addChip(name, name);
    chips->setSelectedValue(std::nullopt);
    // The slot stores the person and moves the selection itself, which keeps the marked chip and
    // the stored choice in step. The row for everyone stores none.
    chips->onChosen(chips, [choice, chips](const std::optional<QString>& person) {
      choice->person = person;
      chips->setSelectedValue(person);
    });
    content->addWidget(chips);
  }
  for (const QString& key : kSections) {
    auto* box = new QCheckBox(ui::literalText(whatsappSectionLabel(*t, key)));
    box->setAccessibleName(box->text());
    box->setChecked(choice->sections.contains(key));
    QObject::connect(box, &QCheckBox::toggled, box, [choice, key](bool on) {
      if (on)
        choice->sections.insert(key);
      else
        choice->sections.remove(key);
    });
    content->addWidget(box);
  }
  auto* share = new ui::Button(t->shareAsText(), ui::Button::Variant::Filled);
  share->setAccessibleName(share->text());
  QObject::connect(share, &QAbstractButton::clicked, sheet, [sheet] { sheet->done(true); });
  content->body()->addSpacing(m::rowGap);
  content->addWidget(share);
  sheet->setContent(content);
  sheet->setInitialFocus(share);
  const auto answer = co_await sheet->exec();
  // Two cases end here: no answer at all, as when the sheet is dismissed, and an answer of false.
  // The share button gives true.
  if (!answer || !*answer) co_return;

  const std::optional<QString> date = formatLocalDate(meeting.startedAt, QStringLiteral("d MMM"), t->localeName);
  const QString shownTitle = shownMeetingTitle(meeting.title, *t);
  QJsonObject names;
  // Passes the speaker labels with their names to the formatter as a JSON object, label as key and
  // name as value.
  for (auto it = meeting.speakerNames.cbegin(); it != meeting.speakerNames.cend(); ++it) names.insert(it.key(), *it);
  // The message is written from the minutes as sent: each section is chosen by its key.
  const QString text = formatMinutesWhatsapp(date, minutes.raw, choice->sections, names, shownTitle, choice->person);
  try {
    co_await Routes::of(page).share(page, ShareRequest{text, {}, t->minutesSubject(isolate(shownTitle))});
  } catch (const std::exception&) {
    // The share sheet tells its own failures; the text is simply not sent.
  }
}

}  // namespace

QCoro::Task<> shareWhatsappText(DetailHost* host) { return shareWhatsappTextOn(host->page(), host); }
