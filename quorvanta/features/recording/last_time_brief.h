#pragma once
// What the previous meeting left behind, shown when recording a follow-up: its decisions and its
// open action items.

#include <QMap>
#include <QStringList>

#include <optional>

#include "api/models/meeting.h"

struct LastTimeBrief {
  QStringList decisions;
  QStringList openTasks;  // "task" or "task — owner"
};

// None when the minutes are missing or leave nothing to show. `minutes` is the meeting's own
// minutes: only their text decisions count. `speakerNames` names the owners.
std::optional<LastTimeBrief> lastTimeBrief(const std::optional<qv::Minutes>& minutes,
                                           const QMap<QString, QString>& speakerNames = {});
