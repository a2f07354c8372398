/*
 * Keeps one map entry per running upload, keyed by the main file's absolute path, with the last
 * reported fraction as its value. The entry's presence is what marks an upload as running, so
 * begin, setProgress, end and the queries all go through the same key. The scope object at the end
 * pairs begin with end, and waiters learn the outcome from the ended signal.
 */
#include "api/uploads_in_flight.h"

#include <QFileInfo>

#include <cmath>

#include "core/async.h"

namespace {

// One name per file, however the caller spelled its folder.
QString keyOf(const QString& mainFile) { return QFileInfo(mainFile).absoluteFilePath(); }

}  // namespace

bool UploadsInFlight::begin(const QString& mainFile) {
  const QString key = keyOf(mainFile);
  if (_progress.contains(key) || held()) return false;
  _progress.insert(key, 0);
  emit changed();
  return true;
}

void UploadsInFlight::setProgress(const QString& mainFile, double fraction) {
  const auto found = _progress.find(keyOf(mainFile));
  if (found == _progress.end()) return;
  // Watchers hear of whole percents only: 0.501 to 0.504 stays at 50 and is silent, while 0.504 to
  // 0.506 goes from 50 to 51.
  const bool percentChanged = std::lround(*found * 100) != std::lround(fraction * 100);
  *found = fraction;
  if (percentChanged) emit changed();
}

void UploadsInFlight::end(const QString& mainFile, bool delivered) {
  const QString key = keyOf(mainFile);
  // The entry goes before the signals, so a slot that asks already finds the upload over; a
  // repeated end emits nothing.
  if (!_progress.remove(key)) return;
  emit changed();
  emit ended(key, delivered);
}

QCoro::Task<bool> UploadsInFlight::waitForEnd(QString mainFile) {
  const QString key = keyOf(mainFile);
  if (!_progress.contains(key)) co_return false;
  Completer<bool> done;
  QObject scope;  // the connection ends with this wait
  connect(this, &UploadsInFlight::ended, &scope, [key, done](const QString& file, bool delivered) {
    if (file == key) done.complete(delivered);
  });
  // The registry goes with its session: the upload is then no longer known to have delivered.
  connect(this, &QObject::destroyed, &scope, [done] { done.complete(false); });
  co_return co_await done;
}

bool UploadsInFlight::contains(const QString& mainFile) const { return _progress.contains(keyOf(mainFile)); }

std::optional<double> UploadsInFlight::progressOf(const QString& mainFile) const {
  const auto found = _progress.constFind(keyOf(mainFile));
  if (found == _progress.constEnd()) return std::nullopt;
  return *found;
}

UploadInFlight::UploadInFlight(UploadsInFlight& registry, QString mainFile)
    : _registry(registry), _mainFile(std::move(mainFile)), _registered(_registry.begin(_mainFile)) {}

UploadInFlight::~UploadInFlight() {
  // A refused registration must not end the upload that holds the entry.
  if (_registered) _registry.end(_mainFile, _delivered);
}

void UploadInFlight::setProgress(double fraction) const {
  if (_registered) _registry.setProgress(_mainFile, fraction);
}
