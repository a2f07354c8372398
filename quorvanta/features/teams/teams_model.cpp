/*
 * Turns team, task and meeting data into grouped lists and display strings, keeping no state
 * between calls. Both task texts read the due date through one helper, which takes it from the raw
 * answer, and pass it on beside the parsed value. They also depend on the current date, so the
 * same task can read differently on another day. Titles and names set into a sentence are
 * isolated, so that their writing direction doesn't reorder the words around them.
 */
#include "features/teams/teams_model.h"

#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <stdexcept>

#include "core/task_matching.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"

namespace {
// groupTeamTasks stores this as the key of blank owners and compares against it to put their group
// last, so both uses need the same text.
const QString kUnassigned = QStringLiteral("Unassigned");

// The task's due date as the answer gave it, when it is a text.
std::optional<QString> dueDateOf(const qv::TeamTask& task) {
  const QJsonValue dueDate = task.raw.value(QStringLiteral("due_date"));
  return dueDate.isString() ? std::optional<QString>(dueDate.toString()) : std::nullopt;
}
}  // namespace

QString teamCardSubtitle(const AppLocalizations& l10n, const qv::Team& team) {
  QString text = l10n.teamCardSubtitle(team.memberCount, team.meetingCount);
  if (team.role == qv::TeamRole::Owner) text += l10n.teamCardOwnerSuffix();
  return text;
}

QList<TeamTaskGroup> groupTeamTasks(const QList<qv::TeamTask>& tasks, const std::optional<QString>& displayName) {
  QList<TeamTaskGroup> groups;
  for (const qv::TeamTask& task : tasks) {
    if (task.done) continue;
    QString key = task.ownerName.trimmed();
    if (key.isEmpty()) key = kUnassigned;
    // Keys are compared with their case here, while the user's name is matched without it below:
    // for the user "Ana", the groups "Ana" and "ana" stay apart and both go to the front.
    auto it = std::find_if(groups.begin(), groups.end(), [&key](const TeamTaskGroup& g) { return g.key == key; });
    // The insertion can move the list's storage, so the iterator it returns replaces the old one.
    if (it == groups.end()) it = groups.insert(groups.end(), TeamTaskGroup{key, false, {}});
    it->tasks << task;
  }
  const std::optional<QString> me =
      displayName ? std::optional<QString>(displayName->trimmed().toLower()) : std::nullopt;
  QList<TeamTaskGroup> mine, others, unassigned;
  for (TeamTaskGroup& group : groups) {
    if (group.key == kUnassigned)
      unassigned << group;
    else if (me && group.key.toLower() == *me)
      mine << (group.mine = true, group);
    else
      others << group;
  }
  return mine + others + unassigned;
}

QString teamTaskSubtitle(const AppLocalizations& l10n, const qv::TeamTask& task) {
  QStringList parts;
  if (const auto due = taskDue(dueDateOf(task), task.due, task.done, QDateTime::currentDateTime(), l10n).label)
    parts << *due;
  if (task.meetingTitle) parts << l10n.fromMeetingTitle(isolate(*task.meetingTitle));
  return joinIsolated(parts, u" · ");
}

QString teamTaskShareText(const AppLocalizations& l10n, const qv::TeamTask& task) {
  QStringList lines{task.task.value_or(l10n.taskFallback())};
  if (task.owner) lines << l10n.taskShareOwner(isolate(*task.owner));
  if (const std::optional<QString> due = sharedDueText(dueDateOf(task), task.due, QDate::currentDate(), l10n))
    lines << l10n.taskShareDue(isolate(*due));
  lines << l10n.taskShareFrom(task.meetingTitle ? isolate(*task.meetingTitle) : l10n.aMeetingFallback());
  return lines.join(QLatin1Char('\n'));
}

QString memberInitial(const std::optional<QString>& name) {
  const QString trimmed = name.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  return QString(trimmed.at(0)).toUpper();
}

std::optional<qsizetype> focusedSegment(const qv::Meeting& meeting, const TeamTaskFocus& focus) {
  QStringList segments;
  for (const qv::Segment& segment : meeting.segments) segments << segment.text;
  const QList<qv::ActionItem> items = meeting.minutes ? meeting.minutes->actionItems : QList<qv::ActionItem>();
  std::optional<QString> source;
  if (!focus.idx.isUndefined() && !focus.idx.isNull()) {
    // Anything but a JSON number reads as the default -1.5 and throws, as 2.5 does, while 2.0
    // passes. A whole number out of range, say 7 with three items, doesn't throw: the source stays
    // empty and the task's words are left to find the segment.
    const double n = focus.idx.toDouble(-1.5);
    if (!focus.idx.isDouble() || n != std::floor(n))
      throw std::invalid_argument("The focus index is not a whole number");
    if (n >= 0 && n < items.size()) source = items.at(qsizetype(n)).source;
  }
  // The action item's quoted source words, else the words its task shares with a segment.
  return findTaskSegment(segments, QJsonValue(source.value_or(QString())), QJsonValue(focus.task.value_or(QString())));
}

QString teamActionItemLine(const AppLocalizations& l10n, const qv::ActionItem& item,
                           const QMap<QString, QString>& speakerNames) {
  QString line = item.task;
  // The owner text is both the lookup key and the fallback, so an owner missing from the map is
  // shown as written.
  if (item.ownerText) line += QStringLiteral(" — ") + speakerNames.value(*item.ownerText, *item.ownerText);
  if (item.dueText) line += l10n.whatsappDueSuffix(isolate(*item.dueText));
  return line;
}
