#pragma once
// The reminders that are waiting to be shown, kept in a file of their own ("reminders.json" in the
// application-support folder) so that they outlive the run that set them. Each one is due at a
// local date-time (the wall-clock time the user picked, without an offset) and carries the texts
// its caller prepared and the route a click on it opens. LocalNotifications writes it off the UI
// thread, only when it changed.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

// The reminders file could not be written.
class ReminderFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who wanted a reminder, which decides how it is treated.
enum class ReminderKind {
  // The user asked for it at this time ("Remind me", the self space's reminders): it keeps the
  // program in the notification area after its window closes, and comes late rather than never.
  Asked,
  // The app reminds of a date the user gave (9 am of a task's due day): it comes while the program
  // runs, or with the missed reminders at the next start, and never keeps the program running.
  Dated,
  // The app's own prompt (a nudge, the daily prompt, a meeting about to start, a morning brief):
  // worth showing only near its time, dropped when its time passed long ago.
  Prompt,
};

struct StoredReminder {
  QString key;
  // Local date-time without an offset.
  QDateTime at;
  // "tasks" or "meetings": the channel it is posted on.
  QString channel;
  QString title;
  QString body;
  // What a click on it opens ("tasks", "self", "record" or empty for nothing).
  QString route;
  // Shown every day at the same local time.
  bool daily = false;
  ReminderKind kind = ReminderKind::Asked;
  // The user id of the account that set it: it is shown only while that account is signed in.
  // Empty for one that belongs to no account (the app's own prompts) and for one kept by a version
  // that did not record it (the next account signed in when it is looked at takes it).
  QString account;

  bool operator==(const StoredReminder&) const = default;
};

class ReminderStore {
 public:
  ReminderStore() : ReminderStore(defaultPath()) {}
  explicit ReminderStore(QString path);

  // The stored reminders. A missing file holds none. A file that cannot be read as reminders is
  // set aside beside itself (its name + ".unreadable") so nothing is lost, and holds none.
  QList<StoredReminder> load() const;
  // Writes the whole list (a temporary file that then replaces the old one); throws
  // ReminderFileError naming the file when it cannot. Safe on any thread.
  void save(const QList<StoredReminder>& reminders) const;

  const QString& path() const { return _path; }
  static QString defaultPath();

  // Called on the writing thread as each write begins (tests count the writes and where they run).
  std::function<void()> onWrite;

 private:
  QString _path;
};
