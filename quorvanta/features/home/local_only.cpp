#include "features/home/local_only.h"

#include <QWidget>

#include <utility>

#include "api/api.h"
#include "features/app_context.h"
#include "features/home/meeting_list_model.h"
#include "store/local_store.h"
#include "store/pref_keys.h"

namespace {

std::optional<QDateTime> parseInstant(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  const QDateTime at = QDateTime::fromString(*value, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at;
}

// The moment from which meetings are moved; stored as now when the mode has none yet.
QDateTime localOnlySince() {
  std::optional<QString> stored = prefs::localOnlySince.get();
  if (!stored) {
    stored = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    prefs::localOnlySince.set(*stored);
    Prefs::sync();
  }
  const std::optional<QDateTime> since = parseInstant(*stored);
  return since ? *since : QDateTime::currentDateTimeUtc();
}

// A record as the service sent it, without what the store adds when it saves one.
QJsonObject contentOf(QJsonObject record) {
  record.remove(QStringLiteral("saved_at"));
  record.remove(QStringLiteral("purged"));
  return record;
}

bool purgedHere(const std::optional<QJsonObject>& record) {
  if (!record) return false;
  const QList<qv::MeetingSummary> read = localSummaries({*record});
  return !read.isEmpty() && read.first().purged;
}

}  // namespace

bool movableMeeting(const qv::MeetingSummary& meeting, const QDateTime& since) {
  if (meeting.id.isEmpty()) return false;
  if (meeting.status != qv::MeetingStatus::Ready) return false;
  // A start that is there but not a text does not fall back to the creation time: such a
  // meeting stays at the service.
  const std::optional<QDateTime> at = parseInstant(meeting.startedAtGiven ? meeting.startedAt : meeting.createdAt);
  return at && *at >= since;
}

namespace {

// Moves one meeting: fetched afresh, saved here where it differs from the copy kept here, then
// purged at the service and marked so here; true when it is purged here now. Not bound to the
// screen: a move once begun goes to its end, so that no meeting is left deleted at the service
// without its copy here marked as the one to show.
QCoro::Task<bool> moveOne(Api& api, LocalStore& store, QString id, std::optional<QJsonObject> record) {
  try {
    // Fetched afresh every time, also over a copy that an earlier purge failed after: the
    // meeting may have been edited on the service since, and the purge would delete that. The
    // copy is written (on a worker) only when it differs from the one kept here, and before the
    // purge, so that the meeting is on this computer before the service lets its copy go.
    const QJsonObject fetched = (co_await api.meetings().getMeeting(id)).raw;
    if (!record || contentOf(*record) != contentOf(fetched)) co_await store.saveAsync(fetched);
    co_await api.meetings().purgeCloud(id);
    co_await store.markPurgedAsync(id);
    co_return purgedHere(store.read(id));
  } catch (const std::runtime_error&) {  // the service's failure (ApiException) or the store's
    // The meeting stays at the service; the next load tries it again.
  } catch (const std::invalid_argument&) {
    // The meeting stays at the service; the next load tries it again.
  }
  co_return false;
}

}  // namespace

LocalOnlyMove::LocalOnlyMove(QObject* parent) : QObject(parent) {}

QCoro::Task<> LocalOnlyMove::move(QList<qv::MeetingSummary> meetings) { return _move(std::move(meetings)); }

BoundTask<> LocalOnlyMove::_move(QList<qv::MeetingSummary> meetings) {
  const QDateTime since = localOnlySince();
  const AppContext& context = AppContext::of(qobject_cast<QWidget*>(parent()));
  LocalStore& store = *context.localStore;
  Api& api = *context.api;
  bool anyMoved = false;
  for (const qv::MeetingSummary& meeting : meetings) {
    if (!movableMeeting(meeting, since)) continue;
    const QString& id = meeting.id;
    if (_moving.contains(id)) continue;
    const std::optional<QJsonObject> record = store.read(id);
    if (purgedHere(record)) continue;
    _moving.insert(id);
    emit changed();
    anyMoved = (co_await moveOne(api, store, id, record)) || anyMoved;
    _moving.remove(id);
    emit changed();
  }
  if (anyMoved) emit moved(localSummaries(store.list()));
}
