/*
 * Keeps the marks of confirmed recordings as a JSON array in one preference, which is read afresh
 * for each operation and written back whole. A mark counts only while its file still has the
 * marked size, and that test decides what is listed, deleted or told to the user. Paths are stored
 * as recordingKey() forms them, so a lookup must use the same form to match.
 */
#include "store/sent_recordings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "store/pref_keys.h"
#include "store/prefs.h"
#include "store/unsent_recordings.h"

namespace {

// One mark: {"path": the main file, "size": its size in bytes, "told": the user was told that its
// files stay}.
QJsonArray marks() { return QJsonDocument::fromJson(prefs::sentRecordings.get().value_or(QString()).toUtf8()).array(); }

bool keepMarks(const QJsonArray& kept) {
  if (kept.isEmpty())
    prefs::sentRecordings.remove();
  else
    prefs::sentRecordings.set(QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
  return Prefs::sync();
}

QString pathOf(const QJsonValue& mark) { return mark.toObject().value(QStringLiteral("path")).toString(); }

// Whether the file the mark names is still there as it was sent.
bool stillThere(const QJsonValue& mark) {
  // A mark of 1000 bytes does not count for a file that now has 1200, nor does a mark without a
  // size.
  const QFileInfo file(pathOf(mark));
  const QJsonValue size = mark.toObject().value(QStringLiteral("size"));
  return !file.filePath().isEmpty() && file.isFile() && size.isDouble() && file.size() == qint64(size.toDouble());
}

}  // namespace

bool markRecordingSent(const QString& mainFile) {
  const QFileInfo file(mainFile);
  if (!file.isFile()) return true;  // nothing left to list
  const QString path = recordingKey(mainFile);
  QJsonArray kept;
  // An older mark of this path is dropped, so the new size holds and the user can be told again.
  for (const QJsonValue& mark : marks())
    if (pathOf(mark) != path) kept.append(mark);
  kept.append(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("size"), file.size()}});
  return keepMarks(kept);
}

QStringList sentRecordings() {
  QStringList sent;
  for (const QJsonValue& mark : marks())
    if (stillThere(mark)) sent.append(pathOf(mark));
  return sent;
}

bool recordingSent(const QString& mainFile) { return sentRecordings().contains(recordingKey(mainFile)); }

QStringList removeSentRecordings() {
  const QJsonArray all = marks();
  if (all.isEmpty()) return {};
  QJsonArray kept;
  QStringList staying;
  for (const QJsonValue& mark : all) {
    // The order matters: a file that no longer fits its mark loses the mark but is not deleted.
    if (!stillThere(mark) || deleteRecordingFiles(pathOf(mark))) continue;
    kept.append(mark);
    staying.append(pathOf(mark));
  }
  if (kept != all) keepMarks(kept);
  return staying;
}

QStringList takeUntoldSentRecordings() {
  QJsonArray all = marks();
  QStringList untold;
  // The reference writes through into `all`; with a plain copy the "told" flag would not reach
  // keepMarks().
  for (QJsonValueRef mark : all) {
    QJsonObject object = mark.toObject();
    if (object.value(QStringLiteral("told")).toBool() || !stillThere(mark)) continue;
    untold.append(pathOf(mark));
    object.insert(QStringLiteral("told"), true);
    mark = object;
  }
  if (!untold.isEmpty()) keepMarks(all);
  return untold;
}
