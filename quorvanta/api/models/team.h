#pragma once
// A team of the service's users: the summary the teams list shows and, for a team's page, its
// shared meetings, its members and its join code.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

// An action item of a meeting shared to a team, as the team's tasks tab lists it.
// The text form in which a team's loose values are shown: a text as it is, a number in up to 15
// significant digits, true/false, JSON for a list or a map, "" for null or a missing value.
QString teamText(const QJsonValue& value);

struct TeamTask {
  std::optional<QString> task;          // only a text counts
  bool done = false;                    // only true counts
  QString ownerName;                    // the owner when it is a text, else "": what the tab groups by
  std::optional<QString> owner;         // the text form of any owner but null, as it is shown
  std::optional<QString> due;           // free words: the text form of any value but null
  std::optional<QString> meetingTitle;  // the text form of any value but null
  std::optional<QString> meetingId;     // only a text counts
  QJsonValue idx;                       // the item's index in its meeting's minutes, passed on as sent
  // The whole answer: a reminder of the task is made by the task list's reminder sheet, which
  // reads it as one of its own tasks.
  QJsonObject raw;

  static TeamTask fromJson(const QJsonObject& json);
  // The key of the task's reminder: its meeting and its index.
  QString reminderKey() const;
};

// A meeting shared to a team, as the team's page lists it.
struct TeamSharedMeeting {
  QString meetingId;
  std::optional<QString> title;      // only a text counts
  std::optional<QString> startedAt;  // an ISO-8601 instant; only a text counts
  std::optional<QString> sharedBy;   // the text form of any value but null

  friend bool operator==(const TeamSharedMeeting&, const TeamSharedMeeting&) = default;
};

// A user's place in a team, read from a "role": "owner", and anything else (no role too) a member.
enum class TeamRole { Member, Owner };

// The role a "role" value names.
TeamRole teamRoleFromJson(const QJsonValue& json);

// A member of a team.
struct TeamMember {
  std::optional<QString> name;  // only a text counts
  TeamRole role = TeamRole::Member;

  bool isOwner() const { return role == TeamRole::Owner; }
  friend bool operator==(const TeamMember&, const TeamMember&) = default;
};

// One team. The list gives the counts and the role; a team's own answer adds the owner flag, the
// join code, the shared meetings and the members. Every field is read leniently: a value of
// another kind reads as its default (a list element that is no map as an empty one).
struct Team {
  QString id;
  std::optional<QString> name;  // only a text counts
  int memberCount = 0;          // a number, truncated; otherwise 0
  int meetingCount = 0;
  TeamRole role = TeamRole::Member;  // the user's role (the list's word)
  bool isOwner = false;             // the user owns the team (a team's own answer)
  std::optional<QString> joinCode;  // only a text counts
  QList<TeamSharedMeeting> meetings;
  QList<TeamMember> members;

  static Team fromJson(const QJsonObject& json);
  friend bool operator==(const Team&, const Team&) = default;
};

}  // namespace qv
