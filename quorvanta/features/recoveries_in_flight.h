#pragma once
// The recordings that the start's recovery is mixing now from the raw tracks a run left behind
// (recording_recovery.h). The recovery runs under the splash, but a slow disk can keep it going
// after the home screen has opened: the home screen lists these recordings as being saved, and
// hears when each is saved (then a draft like any other unsent recording). The app's recording
// session holds the one registry.

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "store/unsent_recordings.h"

class RecoveriesInFlight : public QObject {
  Q_OBJECT
 public:
  RecoveriesInFlight() = default;

  // Claims the segments (WAV paths) whose tracks are being mixed now.
  void claim(const QStringList& segments);
  // Releases `segment` as its mix ends, whatever came of it.
  void release(const QString& segment);
  // The mix of `segment` failed for `why` (a recovery's, before it ends, or the stop's at Finish):
  // its recording could not be finished this time, and is listed so until a later recovery of it
  // claims it.
  void failed(const QString& segment, UnfinishedWhy why);
  // The recording whose main file is `mainFile` is no longer one that could not be finished (the
  // user deleted it).
  void forget(const QString& mainFile);
  // The recordings that could not be finished, by main file, with why.
  const QMap<QString, UnfinishedWhy>& unfinished() const { return _unfinished; }
  // Whether the recording that `segment` belongs to is among them.
  bool leftUnfinished(const QString& segment) const;

  // The recordings being saved, by main file (the first segment's path), newest first.
  QStringList recordings() const;
  // Whether a segment of the recording that `segment` belongs to is being mixed now.
  bool saving(const QString& segment) const;
  // Completes once no segment of the recording that `segment` belongs to is being mixed.
  QCoro::Task<> whenSaved(QString segment);

 signals:
  // A recovery began or ended.
  void changed();
  // No segment of the recording whose main file is `mainFile` is being mixed any longer.
  void saved(const QString& mainFile);

 private:
  QSet<QString> _segments;
  QMap<QString, UnfinishedWhy> _unfinished;
};
