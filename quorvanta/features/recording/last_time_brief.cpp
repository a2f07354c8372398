#include "features/recording/last_time_brief.h"

#include <QJsonArray>

#include "core/json_util.h"

std::optional<LastTimeBrief> lastTimeBrief(const std::optional<QJsonObject>& minutes,
                                           const QMap<QString, QString>& speakerNames) {
  if (!minutes) return std::nullopt;
  LastTimeBrief brief;
  for (const QJsonValue& decision : minutes->value(QStringLiteral("decisions")).toArray()) {
    if (decision.isString() && !decision.toString().trimmed().isEmpty()) brief.decisions << decision.toString();
  }
  for (const QJsonValue& item : minutes->value(QStringLiteral("action_items")).toArray()) {
    if (!item.isObject()) continue;
    const QJsonObject task = item.toObject();
    if (task.value(QStringLiteral("done")) == QJsonValue(true)) continue;
    const QString text = jsonText(task.value(QStringLiteral("task"))).trimmed();
    if (text.isEmpty()) continue;
    const QString owner = jsonText(task.value(QStringLiteral("owner"))).trimmed();
    const QString name = speakerNames.contains(owner) ? speakerNames.value(owner).trimmed() : owner;
    brief.openTasks << (name.isEmpty() || name == QLatin1String("Unassigned") ? text
                                                                              : text + QStringLiteral(" — ") + name);
  }
  if (brief.decisions.isEmpty() && brief.openTasks.isEmpty()) return std::nullopt;
  return brief;
}
