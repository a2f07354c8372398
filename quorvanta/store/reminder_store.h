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
  // The app's own prompt, not a reminder the user set: dropped when its time passed long ago.
  bool prompt = false;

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
