#pragma once
// Meetings kept only on this computer: after a load in that mode, every finished meeting from the
// moment the mode was switched on is copied into the local store and the service is asked to
// delete its copy; the list then shows it from the local store. The store's files are written on
// the app's workers, and only when they change: a copy kept here that the service has not changed
// since is not written again when a failed purge is retried at the next load.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/meeting.h"
#include "core/bound_task.h"

// Whether a meeting of the list is to be moved: it has an id, it is "ready", and it started
// (started_at, else created_at) at or after `since`.
bool movableMeeting(const qv::MeetingSummary& meeting, const QDateTime& since);

// The move of one home screen: the meetings on their way to this computer now. Once a meeting has
// moved, moved() hands over the local store's meetings; the screen lists them from there.
class LocalOnlyMove : public QObject {
  Q_OBJECT

 public:
  explicit LocalOnlyMove(QObject* parent = nullptr);

  // The ids of the meetings being moved now.
  const QSet<QString>& moving() const { return _moving; }

  // Moves the movable meetings of a load, one at a time. Each is fetched afresh, also one already
  // saved here (the service's copy may have been edited since), and saved again only where it
  // differs before the service's copy is purged; one purged here already is passed over.
  QCoro::Task<> move(QList<qv::MeetingSummary> meetings);

 signals:
  // The meetings being moved changed.
  void changed();
  // At least one meeting moved: the meetings the local store keeps now.
  void moved(const QList<qv::MeetingSummary>& local);

 private:
  // What move runs, bound to this move (and so to its screen).
  BoundTask<> _move(QList<qv::MeetingSummary> meetings);

  QSet<QString> _moving;
};
