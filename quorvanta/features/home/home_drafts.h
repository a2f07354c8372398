#pragma once
// Unsent recordings: a recording whose upload failed stays in the recordings folder as a draft
// (its main file, its "-p" parts, its marks file and the file naming the account that made it).
// The home screen lists the drafts, uploads each once by itself after a load and again when its
// row is tapped; a delivered draft's files are deleted. A draft the service refused (it answered
// that the recording is not one it takes) keeps the service's text in a file beside it
// ("<base>.refused"): it is listed with that text and can be deleted, and only a tap sends it
// again.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "store/unsent_recordings.h"

class QWidget;
class RecordingSession;
class UploadsInFlight;

// The parts of a draft (base "-p" N, ".wav" or ".m4a"), by N ascending.
QStringList draftSegments(const QString& mainFile);
// The draft's marks, each rounded to a whole second; elements that are not numbers are dropped,
// and a missing or unreadable marks file gives none.
QList<int> draftMarks(const QString& mainFile);
// The start time the main file is named by (milliseconds since the epoch), as a local time.
std::optional<QDateTime> draftStartTime(const QString& mainFile);

// The service's text of the refusal of this draft, or none when it was never refused.
std::optional<QString> draftRefusal(const QString& mainFile);
// The refused drafts among `drafts`, with the service's text.
QMap<QString, QString> draftRefusals(const QStringList& drafts);
// Whole seconds of audio in the draft (its main file and parts); none when a length cannot be read.
std::optional<int> draftLengthSec(const QString& mainFile);
// Whether an answer with this status refuses the recording itself, so that sending the same files
// again cannot help (not a sign-in, rate or time-out answer, nor a fault of the service).
bool refusesRecording(int status);

// The drafts among `drafts` that an upload in `uploads` is sending now (from this screen or from
// the recording page), with its progress.
QMap<QString, double> draftsInFlight(const QStringList& drafts, const UploadsInFlight& uploads);
// The drafts among `drafts` that another account than `userId` made, with that account's e-mail
// (empty when not known): they are never sent into the account signed in now.
QMap<QString, QString> draftsOfOtherAccounts(const QStringList& drafts, const std::optional<QString>& userId);

// Sends `drafts` one after another into the account signed in now, telling on `anchor` which one
// goes; true when every one was delivered.
QCoro::Task<bool> sendDraftsNow(QWidget* anchor, QStringList drafts);

// The unsent recordings of one home screen: the drafts listed, the ones the service refused (with
// its text), the ones another account made (with its e-mail), the progress of those being
// uploaded now, and the drafts sent by themselves in this screen's life. Every change emits
// changed(); the screen shows what the drafts hold.
class HomeDrafts : public QObject {
  Q_OBJECT

 public:
  // What the drafts are given by their screen.
  struct Services {
    // The main files of the unsent recordings, newest first.
    std::function<QCoro::Task<QStringList>()> pending;
    // Reads the screen's list again, silently (after a delivery or a deletion).
    std::function<QCoro::Task<>()> reload;
    // Whether an import runs now: no draft is sent by itself then.
    std::function<bool()> importing;
  };

  // `screen` owns the drafts and shows their messages and questions.
  HomeDrafts(QWidget* screen, Services services);

  const QStringList& drafts() const { return _drafts; }
  const QMap<QString, QString>& refusals() const { return _refusals; }
  const QMap<QString, QString>& owners() const { return _owners; }
  const QMap<QString, double>& progress() const { return _progress; }

  // The drafts on disk now (see Services::pending).
  QCoro::Task<QStringList> pending() const;
  // Lists `drafts` as a load found them, with their refusals and the accounts that made them.
  void setListed(QStringList drafts, QMap<QString, QString> refusals, QMap<QString, QString> owners);

  // Uploads one draft into the account signed in now: nothing when it is being uploaded already,
  // and never a draft of another account (a tap says which account it waits for). A retry the
  // user started says why when it fails (the service's own text when it answered, else that the
  // computer is offline); an automatic one fails silently. A refusal is remembered beside the
  // draft; a delivery reloads the list. Fails only when the delivered draft's main file cannot be
  // deleted.
  QCoro::Task<> retry(QString mainFile, bool automatic = false);
  // Uploads the drafts of a load one after another, each at most once in these drafts' life;
  // never while a recording or an import runs, and never a draft the service refused.
  QCoro::Task<> retryByThemselves(QStringList drafts);
  // Asks, then deletes the draft's files (main file, parts, marks, refusal) and lists the drafts anew.
  QCoro::Task<> remove(QString mainFile);

 signals:
  void changed();

 private:
  QPointer<QWidget> _screen;
  Services _services;
  // The app's recording session, found from the screen: the uploads that run, the recording page.
  std::shared_ptr<RecordingSession> _session;
  QStringList _drafts;
  QMap<QString, QString> _refusals;
  QMap<QString, QString> _owners;
  QMap<QString, double> _progress;
  QSet<QString> _sentByThemselves;  // tried once by themselves: never again by themselves
};
