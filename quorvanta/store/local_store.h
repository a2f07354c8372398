#pragma once
// Meetings kept only on this computer: one JSON file per meeting in "local_meetings" of the
// documents folder, written whole (a temporary file renamed over the record). The folder is read
// once and then kept in memory, brought up to date by every save and removal made through the
// store (the only writer of the folder).

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QHash>

#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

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
  // The same, with the folder read on a worker thread when it is not in memory yet; never blocks
  // the thread that awaits it. Throws what list() throws.
  QCoro::Task<QList<QJsonObject>> listAsync() const;
  void remove(const QString& id);  // `delete` in C++ is a keyword
  void markPurged(const QString& id);

  // The record file's name for an id: a safe id as it is, any other with its unsafe characters
  // replaced and a short hash of the id appended, so that two ids never share a file.
  static QString fileNameFor(const QString& id);

 private:
  LocalStore();
  QString _dir() const;
  // The records of a folder by file name, as read from disk.
  static QHash<QString, QJsonObject> _readFolder(const QString& dir);
  static QList<QJsonObject> _sorted(const QHash<QString, QJsonObject>& records);
  // The records in memory, when they are those of `dir`.
  QHash<QString, QJsonObject>* _known(const QString& dir) const;

  struct Known {
    QString dir;
    QHash<QString, QJsonObject> records;  // file name → record
  };
  mutable std::optional<Known> _memory;
  quint64 _writes = 0;  // saves and removals so far: a folder read that overlapped one is read again
};
