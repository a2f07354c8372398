/*
 * Tracks the segments being mixed and, by main file, the recordings whose mix failed. A segment
 * goes from claim to release, with failed in between when its mix goes wrong, and a later claim of
 * that recording clears the mark. A recording can have several segments, so saved goes out only
 * with the last of them, and that signal is what ends a wait in whenSaved.
 */
#include "features/recoveries_in_flight.h"

#include <QPointer>

#include <algorithm>

#include "core/async.h"
#include "store/unsent_recordings.h"

namespace {

QString mainFileOf(const QString& segment) { return recordingBase(segment) + QStringLiteral(".wav"); }

}  // namespace

void RecoveriesInFlight::claim(const QStringList& segments) {
  const qsizetype before = _segments.size(), failures = _unfinished.size();
  for (const QString& segment : segments) {
    _segments.insert(segment);
    _unfinished.remove(mainFileOf(segment));
  }
  // Inserting only grows the one and removing only shrinks the other, so equal sizes mean that
  // nothing changed.
  if (_segments.size() != before || _unfinished.size() != failures) emit changed();
}

void RecoveriesInFlight::failed(const QString& segment, UnfinishedWhy why) {
  _unfinished.insert(mainFileOf(segment), why);
  emit changed();
}

void RecoveriesInFlight::forget(const QString& mainFile) {
  if (_unfinished.remove(mainFile)) emit changed();
}

void RecoveriesInFlight::release(const QString& segment) {
  if (!_segments.remove(segment)) return;
  emit changed();
  // With two segments of a recording claimed, the first release emits only changed, the second
  // saved as well.
  if (!saving(segment)) emit saved(mainFileOf(segment));
}

bool RecoveriesInFlight::leftUnfinished(const QString& segment) const {
  return _unfinished.contains(mainFileOf(segment));
}

QStringList RecoveriesInFlight::recordings() const {
  QStringList mains;
  for (const QString& segment : _segments)
    if (const QString main = mainFileOf(segment); !mains.contains(main)) mains.append(main);
  // Named by their start: the newest first, as the drafts are listed.
  std::sort(mains.begin(), mains.end(), std::greater<>());
  return mains;
}

bool RecoveriesInFlight::saving(const QString& segment) const {
  const QString base = recordingBase(segment);
  return std::any_of(_segments.begin(), _segments.end(),
                     [&base](const QString& other) { return recordingBase(other) == base; });
}

QCoro::Task<> RecoveriesInFlight::whenSaved(QString segment) {
  if (!saving(segment)) co_return;
  const QString main = mainFileOf(segment);
  const Completer<bool> done;
  // Lives in the coroutine's frame, so both connections end with it.
  QObject scope;
  connect(this, &RecoveriesInFlight::saved, &scope, [done, main](const QString& saved) {
    if (saved == main) done.complete(true);
  });
  // Without this, a waiter would stay suspended if the registry went first.
  connect(this, &QObject::destroyed, &scope, [done] { done.complete(false); });
  co_await done;
}
