#pragma once
// What the previous meeting left behind, shown when recording a follow-up: its decisions and its
// open action items.

#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <optional>

struct LastTimeBrief {
  QStringList decisions;
  QStringList openTasks;  // "task" or "task — owner"
};

// None when the minutes are missing or leave nothing to show. `minutes` is the meeting's minutes
// as the service sent them: only their text decisions count. `speakerNames` names the owners.
std::optional<LastTimeBrief> lastTimeBrief(const std::optional<QJsonObject>& minutes,
                                           const QMap<QString, QString>& speakerNames = {});
