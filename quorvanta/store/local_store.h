#pragma once
// Meetings kept only on this computer: one JSON file per meeting in "local_meetings" of the
// documents folder, written whole (a temporary file renamed over the record).

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class LocalStore {
 public:
  static LocalStore& instance();

  // Yields the folder of the records; replaceable (tests).
  std::function<QString()> dirProvider;

  // Saves the meeting: "purged" is true only when the record says true (the boolean), and
  // "saved_at" is now. Throws std::invalid_argument("meeting has no id") for a record without a
  // non-empty text id, std::runtime_error when the file cannot be written.
  void save(const QJsonObject& record);
  // The record of the meeting; none when there is none or it is unreadable.
  std::optional<QJsonObject> read(const QString& id) const;
  // Every readable record, the latest "started_at" first.
  QList<QJsonObject> list() const;
  void remove(const QString& id);  // `delete` in C++ is a keyword
  void markPurged(const QString& id);

  // The record file's name for an id: a safe id as it is, any other with its unsafe characters
  // replaced and a short hash of the id appended, so that two ids never share a file.
  static QString fileNameFor(const QString& id);

 private:
  LocalStore();
  QString _dir() const;
};
