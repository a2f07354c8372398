#include "features/teams/teams_model.h"

#include <QJsonDocument>
#include <QStringList>

#include <cmath>
#include <stdexcept>

#include "features/teams/teams_links.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {
const QString kUnassigned = QStringLiteral("Unassigned");
bool present(const QJsonObject& item, const char* key) {
  const QJsonValue value = item.value(QLatin1String(key));
  return !value.isUndefined() && !value.isNull();
}
}  // namespace

QString teamCardSubtitle(const AppLocalizations& l10n, const Team& team) {
  QString text = l10n.teamCardSubtitle(team.memberCount, team.meetingCount);
  if (team.role == QLatin1String("owner")) text += l10n.teamCardOwnerSuffix();
  return text;
}

QList<TeamTaskGroup> groupTeamTasks(const QList<TeamTask>& tasks, const std::optional<QString>& displayName) {
  QList<TeamTaskGroup> groups;
  for (const TeamTask& task : tasks) {
    if (task.done) continue;
    QString key = task.ownerName.trimmed();
    if (key.isEmpty()) key = kUnassigned;
    auto it = std::find_if(groups.begin(), groups.end(), [&key](const TeamTaskGroup& g) { return g.key == key; });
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

QString teamTaskSubtitle(const AppLocalizations& l10n, const TeamTask& task) {
  QStringList parts;
  if (task.due) parts << l10n.dueWithText(isolate(*task.due));
  if (task.meetingTitle) parts << l10n.fromMeetingTitle(isolate(*task.meetingTitle));
  return joinIsolated(parts, u" · ");
}

QString teamTaskShareText(const AppLocalizations& l10n, const TeamTask& task) {
  QStringList lines{task.task.value_or(l10n.taskFallback())};
  if (task.owner) lines << l10n.taskShareOwner(isolate(*task.owner));
  if (task.due) lines << l10n.taskShareDue(isolate(*task.due));
  lines << l10n.taskShareFrom(task.meetingTitle ? isolate(*task.meetingTitle) : l10n.aMeetingFallback());
  return lines.join(QLatin1Char('\n'));
}

QString memberInitial(const std::optional<QString>& name) {
  const QString trimmed = name.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  return QString(trimmed.at(0)).toUpper();
}

std::optional<qsizetype> focusedSegment(const QJsonObject& meeting, const QJsonObject& focus) {
  const QJsonArray segments =
      meeting.value(QStringLiteral("transcript_json")).toObject().value(QStringLiteral("segments")).toArray();
  const QJsonArray items =
      meeting.value(QStringLiteral("summary_json")).toObject().value(QStringLiteral("action_items")).toArray();
  QJsonValue source;
  const QJsonValue idx = focus.value(QStringLiteral("idx"));
  if (present(focus, "idx")) {
    const double n = idx.toDouble(-1.5);
    if (!idx.isDouble() || n != std::floor(n)) throw std::invalid_argument("The focus index is not a whole number");
    if (n >= 0 && n < items.size()) source = items.at(qsizetype(n)).toObject().value(QStringLiteral("source"));
  }
  return taskSegment(segments, source, focus.value(QStringLiteral("task")));
}

QString teamActionItemLine(const AppLocalizations& l10n, const QJsonObject& item, const QJsonObject& speakerNames) {
  QString line = teamText(item.value(QStringLiteral("task")));
  if (present(item, "owner")) {
    const QString owner = teamText(item.value(QStringLiteral("owner")));
    const QJsonValue name = speakerNames.value(owner);
    line += QStringLiteral(" — ") + (name.isString() ? name.toString() : owner);
  }
  if (present(item, "due")) line += l10n.whatsappDueSuffix(isolate(teamText(item.value(QStringLiteral("due")))));
  return line;
}
