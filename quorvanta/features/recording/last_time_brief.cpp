/*
 * Filters a meeting's minutes down to the decisions that have text and the action items not yet
 * done, each with its owner where one is known.
 */
#include "features/recording/last_time_brief.h"

std::optional<LastTimeBrief> lastTimeBrief(const std::optional<qv::Minutes>& minutes,
                                           const QMap<QString, QString>& speakerNames) {
  if (!minutes) return std::nullopt;
  LastTimeBrief brief;
  for (const QString& decision : minutes->textDecisions) {
    if (!decision.trimmed().isEmpty()) brief.decisions << decision;
  }
  for (const qv::ActionItem& item : minutes->actionItems) {
    if (item.done) continue;
    const QString text = item.task.trimmed();
    if (text.isEmpty()) continue;
    const QString owner = item.ownerText.value_or(QString()).trimmed();
    // The owner text is first tried as a key: "S1" listed as "Anna" gives "task — Anna", while an
    // owner not listed stands as written. A blank name or "Unassigned" leaves the task alone.
    const QString name = speakerNames.contains(owner) ? speakerNames.value(owner).trimmed() : owner;
    brief.openTasks << (name.isEmpty() || name == QLatin1String("Unassigned") ? text
                                                                              : text + QStringLiteral(" — ") + name);
  }
  if (brief.decisions.isEmpty() && brief.openTasks.isEmpty()) return std::nullopt;
  return brief;
}
