#include "features/settings/saved_recordings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "store/unsent_recordings.h"

namespace {

// Characters no file name may hold on Windows (and "/" nowhere).
bool forbiddenInName(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*").contains(c);
}

// Names Windows keeps for devices, also with an extension after them ("con.wav").
bool deviceName(const QString& stem) {
  static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                         QRegularExpression::CaseInsensitiveOption);
  return device.match(stem.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

// `text` cut to at most `bytes` of UTF-8, between two characters as the reader sees them.
QString cutBetweenCharacters(const QString& text, int bytes) {
  if (text.toUtf8().size() <= bytes) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
    if (text.left(next).toUtf8().size() > bytes) break;
    end = next;
  }
  return text.left(end);
}

// Drops dots and blanks at both ends (Windows drops them from a name at its end).
QString trimDotsAndBlanks(QString text) {
  const auto trimmed = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
  while (!text.isEmpty() && trimmed(text.front())) text.remove(0, 1);
  while (!text.isEmpty() && trimmed(text.back())) text.chop(1);
  return text;
}

// The extension of a main file or part, with its dot.
QString extensionOf(const QString& path) { return path.right(4); }

}  // namespace

QString safeFileStem(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString stem = text;
  stem.replace(blanks, QStringLiteral(" "));
  for (QChar& c : stem)
    if (forbiddenInName(c)) c = QLatin1Char('_');
  stem = trimDotsAndBlanks(cutBetweenCharacters(trimDotsAndBlanks(stem), kMaxStemBytes));
  if (!stem.isEmpty() && deviceName(stem)) stem.prepend(QLatin1Char('_'));
  return stem;
}

QString savedRecordingStem(const QString& mainFile) {
  if (const QString typed = safeFileStem(readOwnerRecord(mainFile).owner.title); !typed.isEmpty()) return typed;
  const QString own = QFileInfo(mainFile).completeBaseName();
  bool named = false;
  const qint64 ms = own.toLongLong(&named);
  if (named && ms > 0) return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
  const QString stem = safeFileStem(own);
  return stem.isEmpty() ? QStringLiteral("_") : stem;
}

std::optional<QList<MovedFile>> moveRecordingsInto(const QStringList& mainFiles, const QString& folder) {
  const QDir target(folder);
  if (folder.isEmpty() || !target.exists()) return std::nullopt;
  QSet<QString> taken;  // names given by this move, in lower case: a file system may not tell case apart
  const auto free = [&](const QString& name) {
    return !taken.contains(name.toLower()) && !QFileInfo::exists(target.filePath(name));
  };
  // In the order they were made (their files are named by their start): the first keeps the plain name.
  QStringList inOrder = mainFiles;
  std::sort(inOrder.begin(), inOrder.end());
  QList<MovedFile> moved;
  for (const QString& main : inOrder) {
    const QString base = QFileInfo(main).completeBaseName();
    QList<std::pair<QString, QString>> files{{main, extensionOf(main)}};  // each file, and its name after the stem
    for (const QString& part : recordingParts(main)) files.append({part, QFileInfo(part).fileName().mid(base.size())});
    const QString stem = savedRecordingStem(main);
    QString chosen = stem;
    for (int n = 2; !std::all_of(files.begin(), files.end(), [&](const auto& f) { return free(chosen + f.second); });
         ++n)
      chosen = QStringLiteral("%1 (%2)").arg(stem).arg(n);
    for (const auto& [from, ending] : files) {
      const QString to = target.filePath(chosen + ending);
      // Across file systems a rename copies, and leaves nothing behind when the copy fails.
      if (!QFile::rename(from, to)) {
        putBack(moved);
        return std::nullopt;
      }
      taken.insert((chosen + ending).toLower());
      moved.append(MovedFile{from, to});
    }
  }
  return moved;
}

bool putBack(const QList<MovedFile>& moved) {
  bool all = true;
  for (auto it = moved.crbegin(); it != moved.crend(); ++it) all = QFile::rename(it->to, it->from) && all;
  return all;
}
