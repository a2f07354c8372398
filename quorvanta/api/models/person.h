#pragma once
// A person the user met, as the service knows them, and the overview of one person's page.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

// One person of the service (an element of the people list, of a participant, of an overview).
// Every field is read leniently: a value of another kind reads as its default.
struct Person {
  QString id;
  QString name;
  QString email;      // "" when none
  int meetCount = 0;  // how often the user met them: a number, truncated; absent (or no number) 0

  static Person fromJson(const QJsonObject& json);
  // An element of a list that can be shown as a person: an object with a text id that is not
  // empty (the rest is read leniently). A list leaves out the elements that are not, and shows the
  // others.
  static bool listable(const QJsonValue& element);
  friend bool operator==(const Person&, const Person&) = default;
};

// One meeting of the service with its participant: the person and the speaker label they are
// bound to in that meeting, if any.
struct Participant {
  Person person;
  std::optional<QString> speakerLabel;  // only a text counts

  static Participant fromJson(const QJsonObject& json);
};

// A meeting the user had with a person.
struct PersonMeeting {
  QString id;
  std::optional<QString> title;       // only a text counts
  std::optional<QString> startedAt;   // an ISO-8601 instant; only a text counts
  std::optional<qint64> durationSec;  // only a whole number counts

  static PersonMeeting fromJson(const QJsonObject& json);
  friend bool operator==(const PersonMeeting&, const PersonMeeting&) = default;
};

// An action item a person owns, open or delivered.
struct PersonTask {
  std::optional<QString> task;          // only a text counts
  std::optional<QString> due;           // the due date in free words; only a text counts
  std::optional<QString> meetingTitle;  // only a text counts
  QString meetingId;

  static PersonTask fromJson(const QJsonObject& json);
  friend bool operator==(const PersonTask&, const PersonTask&) = default;
};

// What a person's page shows: the person, the meetings the user had with them, their open and
// delivered action items, each list in the service's order. JsonTypeError when "person" is not a
// map or a list is not a list of maps.
struct PersonOverview {
  Person person;
  QList<PersonMeeting> meetings;
  QList<PersonTask> openTasks;
  QList<PersonTask> doneTasks;

  static PersonOverview fromJson(const QJsonObject& json);
};

}  // namespace qv
