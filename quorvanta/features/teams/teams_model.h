#pragma once
// A team's logic without widgets: the card subtitle, the open tasks grouped by owner with the
// user's own first, a member's initial, a team task's texts, and the transcript segment a task
// focus opens on.

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "api/models/meeting.h"
#include "api/models/team.h"

class AppLocalizations;

// "<members> members · <meetings> meetings", and " · owner" for a team the user owns.
QString teamCardSubtitle(const AppLocalizations& l10n, const qv::Team& team);

// One heading of the tasks tab and its tasks.
struct TeamTaskGroup {
  QString key;  // the trimmed owner, or "Unassigned"
  bool mine = false;
  QList<qv::TeamTask> tasks;
};
// The open tasks grouped by owner: the user's own groups first, then the others in first-seen
// order, the ownerless last.
QList<TeamTaskGroup> groupTeamTasks(const QList<qv::TeamTask>& tasks, const std::optional<QString>& displayName);
// A team task's subtitle: its due and its meeting, joined by " · ".
QString teamTaskSubtitle(const AppLocalizations& l10n, const qv::TeamTask& task);
// The team task as lines for a notes or reminders app.
QString teamTaskShareText(const AppLocalizations& l10n, const qv::TeamTask& task);

// The avatar letter of a member: the first code unit of the trimmed name, upper-cased; "?" for
// no name.
QString memberInitial(const std::optional<QString>& name);

// What a team meeting opens on for one of the team's tasks: the item's index in the meeting's
// minutes as the service sent it, and the task's words.
struct TeamTaskFocus {
  QJsonValue idx;
  std::optional<QString> task;
};

// The transcript segment that a task focus of a team meeting points at. Throws when the index is
// present but not a whole number.
std::optional<qsizetype> focusedSegment(const qv::Meeting& meeting, const TeamTaskFocus& focus);

// An action item of a team meeting as one bullet: the task, " — " and the owner's name, the due.
QString teamActionItemLine(const AppLocalizations& l10n, const qv::ActionItem& item,
                           const QMap<QString, QString>& speakerNames);
