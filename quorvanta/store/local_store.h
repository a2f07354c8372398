#pragma once
// Meetings kept only on this computer: one JSON file per meeting in "local_meetings" of the
// documents folder, written whole (a temporary file renamed over the record). The folder is read
// once and then kept in memory, brought up to date by every save and removal made through the
// store (the only writer of the folder). Saves made for the home screen's loads are written on the
// app's workers, one after another in the order they were asked for; a save or removal on the UI
// thread waits for those on their way, so that the files follow the order of the calls.

#include <QFuture>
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
  // Called on the writing thread as each record file is written (tests count the writes and where
  // they run).
  std::function<void()> onWrite;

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
  // save() and markPurged() with the file written on a worker, after the writes asked for before
  // it; the memory follows once the file is written. Throw what save() throws.
  QCoro::Task<> saveAsync(QJsonObject record);
  QCoro::Task<> markPurgedAsync(QString id);
  // Waits (blocking) for the writes on their way: the program is ending, or a write on the UI
  // thread comes after them.
  void finishWrites();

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
  // The record as it is written ("purged" a boolean, "saved_at" now); throws for one without an id.
  static QJsonObject _prepared(const QJsonObject& record);
  // Writes a record's file; the reason when it could not be written, else empty.
  static QString _writeFile(const QString& path, const QJsonObject& record, const std::function<void()>& onWrite);
  // The file was written (or removed) as the latest write of it asked for: the memory follows.
  void _remember(const QString& path, const std::optional<QJsonObject>& record);

  struct Known {
    QString dir;
    QHash<QString, QJsonObject> records;  // file name → record
  };
  mutable std::optional<Known> _memory;
  quint64 _writes = 0;  // saves and removals so far: a folder read that overlapped one is read again
  // The last of the writes on workers, and the number of the latest write asked for of each file
  // (a write that ends after a later one of the same file leaves the memory to it).
  QFuture<QString> _tail;
  quint64 _asked = 0;
  QHash<QString, quint64> _latest;
};
