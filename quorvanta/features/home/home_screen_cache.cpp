#include "features/home/home_screen.h"

// The home screen's cache: the last list the service answered (meetings and folders), kept on disk
// so that the next start shows it at once, before its first load has answered.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QThreadPool>

#include "core/json_util.h"
#include "store/folders.h"

namespace {

// Every element of a JSON list as a map; none when the value is no list or holds anything else.
std::optional<QList<QJsonObject>> mapsOf(const QJsonValue& value) {
  if (value.isUndefined()) return QList<QJsonObject>{};
  if (!value.isArray()) return std::nullopt;
  const QJsonArray array = value.toArray();
  QList<QJsonObject> maps;
  maps.reserve(array.size());
  for (const QJsonValue& element : array) {
    if (!element.isObject()) return std::nullopt;
    maps << element.toObject();
  }
  return maps;
}

QJsonArray arrayOf(const QList<QJsonObject>& maps) {
  QJsonArray array;
  for (const auto& m : maps) array.append(m);
  return array;
}

// The home cache's writer: one worker thread, so that writes land in the order they were asked
// for and the last list asked for is the one on disk. The application object owns it: it ends with
// the application, its last write waited for, while the program's threads still run (a pool left
// to the statics at exit would wait on Windows for a thread the system has already ended).
QThreadPool& homeCacheWriter() {
  static QPointer<QThreadPool> pool;
  if (!pool) {
    pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(1);
  }
  return *pool;
}

}  // namespace

QString HomeScreen::_homeCacheFile() { return applicationSupportDir() + QStringLiteral("/home_cache.json"); }

void HomeScreen::_showCachedList() {
  QFile file(_homeCacheFile());
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isObject()) return;
  const auto meetings = mapsOf(document.object().value(QStringLiteral("meetings")));
  const auto folders = mapsOf(document.object().value(QStringLiteral("folders")));
  if (!meetings || !folders) return;
  QList<qv::MeetingSummary> summaries;
  summaries.reserve(meetings->size());
  try {
    for (const QJsonObject& meeting : *meetings) summaries << qv::MeetingSummary::fromJson(meeting);
  } catch (const JsonTypeError&) {
    return;  // an entry that the list could not show
  }
  if (_state.meetings || _state.appliedLoad > 0) return;  // the first load won the race
  _state.meetings = std::move(summaries);
  QList<qv::Folder> cachedFolders;
  for (const QJsonObject& folder : *folders) cachedFolders << qv::Folder::fromJson(folder);
  {
    const QSignalBlocker together(_folders);  // shown below, with the meetings
    _folders->setList(std::move(cachedFolders));
  }
  refresh();
  if (_services.cachedListShown) _services.cachedListShown(this, _state.meetings->size());
}

void HomeScreen::_writeHomeCache(const QList<qv::MeetingSummary>& meetingList, const QList<qv::Folder>& folderList) {
  QList<QJsonObject> meetings;
  for (const qv::MeetingSummary& meeting : meetingList) meetings << meeting.raw;  // as the service sent them
  QList<QJsonObject> folders;
  for (const qv::Folder& folder : folderList) folders << folder.raw;  // kept as the service gave them
  homeCacheWriter().start([path = _homeCacheFile(), meetings, folders] {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    const QJsonObject cache{{QStringLiteral("meetings"), arrayOf(meetings)},
                            {QStringLiteral("folders"), arrayOf(folders)}};
    file.write(QJsonDocument(cache).toJson(QJsonDocument::Compact));
    file.commit();
  });
}

void HomeScreen::_finishHomeCacheWrites() { homeCacheWriter().waitForDone(); }
