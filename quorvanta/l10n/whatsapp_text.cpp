/*
 * Writes meeting minutes or one owner's tasks as a single marked-up message, appending to one
 * output string from title to footer. For minutes, list items are filtered by person and turned
 * into bullet lines, and section then drops blank lines and whole empty sections. Labels and fixed
 * phrases come from the system's catalogue, fetched anew on each call.
 */
#include "l10n/whatsapp_text.h"

#include <QJsonArray>
#include <QRegularExpression>

#include "core/json_util.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"

namespace {

const QString bullet = QStringLiteral("• ");
const QString unassigned = QStringLiteral("Unassigned");

// Whether a text mentions a person: the whole name anywhere in it, or else the name's first word
// when that has at least 3 characters (plain substring tests, any letter case).
bool mentionsPerson(const QString& text, const QString& person) {
  const QString name = person.trimmed().toLower();
  if (name.isEmpty()) return false;
  const QString haystack = text.toLower();
  if (haystack.contains(name)) return true;
  static const QRegularExpression space(QStringLiteral("\\s"));
  // Without a space indexOf gives -1, and left(-1) returns the whole name. For "Maria Silva" the
  // word "maria" is enough, while the "al" of "Al Stone" is too short and only the full name
  // counts.
  const QString firstWord = name.left(name.indexOf(space));
  return firstWord.size() >= 3 && haystack.contains(firstWord);
}

// The display name of an action item's owner; empty for none or "Unassigned".
QString ownerName(const QJsonValue& owner, const QJsonObject& speakerNames) {
  const QString label = jsonText(owner);
  // The label is compared before it is mapped through speakerNames, so a speaker whose label is
  // "Unassigned" is treated as no owner even if a name is mapped to it.
  if (label.isEmpty() || label == unassigned) return {};
  return speakerNames.contains(label) ? jsonText(speakerNames.value(label)) : label;
}

// Writes one titled section; a section without a line that has text is left out whole.
void section(QString& out, const QString& label, const QStringList& lines) {
  QStringList kept;
  for (const QString& line : lines) {
    // The bullet is removed only for this test; the kept line still has it. An item with empty
    // text arrives as a bare bullet and is dropped here.
    const QString body = line.startsWith(bullet) ? line.mid(bullet.size()) : line;
    if (!body.trimmed().isEmpty()) kept << line;
  }
  if (kept.isEmpty()) return;
  // The leading line break leaves an empty line between this section and the text before it.
  out += QStringLiteral("\n*") + label + QStringLiteral("*\n");
  for (const QString& line : kept) out += line + QLatin1Char('\n');
}

}  // namespace

QString formatMinutesWhatsapp(const std::optional<QString>& dateLabel, const QJsonObject& minutes,
                              const QSet<QString>& sections, const QJsonObject& speakerNames, const QString& title,
                              const std::optional<QString>& person) {
  const auto l10n = systemL10n();
  const QString who = person.value_or(QString());
  // An empty person counts the same as none: there is no person line and no filtering.
  const bool forPerson = !who.isEmpty();
  const auto keep = [&](const QString& text) { return !forPerson || mentionsPerson(text, who); };
  const auto plainItems = [&](const char* key) {
    QStringList lines;
    // A missing key or a value that is not an array gives an empty array, so the section is left
    // out.
    for (const QJsonValue& item : minutes.value(QLatin1String(key)).toArray()) {
      const QString text = jsonText(item);
      if (keep(text)) lines << bullet + text;
    }
    return lines;
  };

  QString out = QStringLiteral("*") + title + QStringLiteral("*");
  if (dateLabel && !dateLabel->isEmpty()) out += QStringLiteral(" — ") + *dateLabel;
  out += QLatin1Char('\n');
  if (forPerson) out += l10n->whatsappForPerson(isolate(who)) + QLatin1Char('\n');

  if (sections.contains(QStringLiteral("summary"))) {
    const QString summary = jsonText(minutes.value(QStringLiteral("summary"))).trimmed();
    // The summary is not passed through `keep`, so a message for one person still carries it in
    // full.
    if (!summary.isEmpty()) out += QLatin1Char('\n') + summary + QLatin1Char('\n');
  }
  if (sections.contains(QStringLiteral("key_points"))) section(out, l10n->sectionKeyPoints(), plainItems("key_points"));
  if (sections.contains(QStringLiteral("decisions"))) section(out, l10n->sectionDecisions(), plainItems("decisions"));
  if (sections.contains(QStringLiteral("action_items"))) {
    QStringList lines;
    for (const QJsonValue& value : minutes.value(QStringLiteral("action_items")).toArray()) {
      const QJsonObject item = value.toObject();
      const QString task = jsonText(item.value(QStringLiteral("task")));
      const QString owner = ownerName(item.value(QStringLiteral("owner")), speakerNames);
      // The owner is tested by display name, after the speakerNames mapping, so the person given
      // must be that name and not the raw speaker label. An item owned by someone else stays if
      // its task mentions the person.
      if (forPerson && !mentionsPerson(owner, who) && !mentionsPerson(task, who)) continue;
      QString line = bullet + task;
      if (!owner.isEmpty()) line += QStringLiteral(" — _") + owner + QLatin1Char('_');
      const QJsonValue due = item.value(QStringLiteral("due"));
      const QString words = due.isDouble() ? json::numberText(due) : due.toString();  // empty for other kinds
      const QJsonValue dueDate = item.value(QStringLiteral("due_date"));
      // An empty `words` and a `due_date` that is not a string are both passed as nullopt. When no
      // due text comes back, the line ends without a suffix.
      if (const std::optional<QString> dueText = sharedDueText(
              dueDate.isString() ? std::optional<QString>(dueDate.toString()) : std::nullopt,
              words.isEmpty() ? std::nullopt : std::optional<QString>(words), QDate::currentDate(), *l10n))
        line += l10n->whatsappDueSuffix(isolate(*dueText));
      lines << line;
    }
    section(out, l10n->sectionActionItems(), lines);
  }
  if (sections.contains(QStringLiteral("follow_ups"))) section(out, l10n->sectionFollowUps(), plainItems("follow_ups"));

  out += QLatin1Char('\n') + l10n->whatsappMinutesFooter();
  return out;
}

// The keys are the same ones that formatMinutesWhatsapp looks for in `sections`, so a new section
// needs an entry in both.
QString whatsappSectionLabel(const AppLocalizations& l10n, const QString& key) {
  if (key == QLatin1String("summary")) return l10n.sectionSummary();
  if (key == QLatin1String("key_points")) return l10n.sectionKeyPoints();
  if (key == QLatin1String("decisions")) return l10n.sectionDecisions();
  if (key == QLatin1String("action_items")) return l10n.sectionActionItems();
  if (key == QLatin1String("follow_ups")) return l10n.sectionFollowUps();
  return key;
}

QString formatOwnerTasksWhatsapp(const QString& owner, const QList<OwnerTaskLine>& tasks) {
  const auto l10n = systemL10n();
  QString out = QStringLiteral("*") + l10n->actionItemsFor(isolate(owner)) + QStringLiteral("*\n");
  // Stays false for an empty list as well as for one whose tasks are all done; both give the
  // all-caught-up line.
  bool anyOpen = false;
  for (const OwnerTaskLine& task : tasks) {
    if (task.done) continue;
    anyOpen = true;
    out += bullet + task.task;
    if (!task.due.isEmpty()) out += l10n->whatsappDueSuffix(isolate(task.due));
    // Only the parts that have text are joined, so no stray comma appears: title "Budget" with
    // label "7 Mar" gives "_Budget, 7 Mar_", and without a label "_Budget_". With neither, the
    // extra line is left out.
    QStringList context;
    for (const QString& part : {task.meetingTitle, task.label}) {
      if (!part.isEmpty()) context << part;
    }
    if (!context.isEmpty()) out += QStringLiteral("\n  _") + context.join(QStringLiteral(", ")) + QLatin1Char('_');
    out += QLatin1Char('\n');
  }
  if (!anyOpen) out += l10n->whatsappAllCaughtUp() + QLatin1Char('\n');
  out += QLatin1Char('\n') + l10n->whatsappFromFooter();
  return out;
}
