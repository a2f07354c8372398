#pragma once
// Unsent recordings: a recording whose upload failed stays in the recordings folder as a draft
// (its main file, its "-p" parts, its marks file and the file naming the account that made it).
// The home screen lists the drafts, uploads each once by itself after a load and again when its
// row is tapped; a delivered draft's files are deleted, and one whose files cannot be deleted is
// remembered as sent (sent_recordings.h): it is not listed again, and the user is told once where
// its files are. A draft the service refused (it answered
// that the recording is not one it takes) keeps the refusal in a file beside it ("<base>.refused":
// the service's text, or {"status": …, "error": …}): it is listed with that text and can be
// deleted, and only a tap sends it again. One the service refused as too large is not sent again
// at all: a tap offers to save its audio in a folder of the user's choice, or to delete it. The
// name and template typed while recording come from the draft's owner record: its row shows the
// name, its upload sends both. A draft whose owner record cannot be read is sent only after the
// user said so, to the account the question names.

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

#include "core/bound_task.h"
#include "store/unsent_recordings.h"

class Api;
class QWidget;
class RecordingSession;
class ServiceSession;
class UploadsInFlight;

// The parts of a draft (base "-p" N, ".wav" or ".m4a"), by N ascending.
QStringList draftSegments(const QString& mainFile);
// The draft's marks, each rounded to a whole second; elements that are not numbers are dropped,
// and a missing or unreadable marks file gives none.
QList<int> draftMarks(const QString& mainFile);
// The start time the main file is named by (milliseconds since the epoch), as a local time.
std::optional<QDateTime> draftStartTime(const QString& mainFile);

// The text of the refusal of this draft (the service's, or the catalogue's for one that was too
// large), or none when it was never refused.
std::optional<QString> draftRefusal(const QString& mainFile);
// Whether the service refused this draft as too large to take.
bool draftTooLarge(const QString& mainFile);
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
// The identity signed in now on `session`, as it sends recordings.
RecordingSender currentSender(const ServiceSession& session);
// The drafts among `drafts` that another account than `signedIn` made, with that account's e-mail
// (empty when not known): they are never sent into the account signed in now.
QMap<QString, QString> draftsOfOtherAccounts(const QStringList& drafts, const RecordingSender& signedIn);
// The drafts among `drafts` whose owner record cannot be read: they wait for the user's say.
QStringList draftsAskingFirst(const QStringList& drafts);
// The name typed while recording each of `drafts`, where one was.
QMap<QString, QString> draftTitles(const QStringList& drafts);

// One reading of the drafts folder, numbered in the order the readings began.
struct DraftListing {
  QStringList drafts;
  quint64 read = 0;
};

// Sends `drafts` one after another into the account signed in now, telling on `anchor` which one
// goes; one being uploaded already counts as sent once that upload delivered it. True when every
// one was delivered.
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
  // The names typed while recording, by draft.
  const QMap<QString, QString>& titles() const { return _titles; }
  // The drafts whose owner record cannot be read, with the account a tap would send them to (its
  // e-mail; empty when not known).
  const QMap<QString, QString>& asking() const { return _asking; }

  // The drafts on disk now (see Services::pending), numbered after every reading begun before.
  QCoro::Task<DraftListing> pending();
  // Lists the drafts as a load found them, with their refusals and the accounts that made them
  // (and the names and unreadable owner records their files hold). Owner records left without
  // their recording are removed, and so are the files of recordings the service has confirmed
  // (the user is told once of those that stay). A listing read before the one shown changes nothing (false): the
  // folder may have changed in between, and what a later reading found stands.
  bool setListed(const DraftListing& listing, QMap<QString, QString> refusals, QMap<QString, QString> owners);

  // Uploads one draft into the account signed in now: nothing when it is being uploaded already,
  // and never a draft of another account (a tap says which account it waits for). A draft whose
  // owner record cannot be read is never sent by itself; a tap asks first, naming the account. A
  // draft too large for the service is not sent again: a tap offers to save it in a folder, or to
  // delete it. A retry the user started says why when it fails (the service's own text when it
  // answered, else that the computer is offline); an automatic one fails silently. A refusal is
  // remembered beside the draft; a delivery reloads the list.
  QCoro::Task<> retry(QString mainFile, bool automatic = false);
  // Uploads the drafts of a load one after another, each at most once in these drafts' life;
  // never while a recording or an import runs, and never a draft the service refused.
  QCoro::Task<> retryByThemselves(QStringList drafts);
  // Asks, then deletes the draft's files (main file, parts, marks, refusal, owner) and lists the
  // drafts anew. The question says that this is the recording's only copy, and names the account
  // that made it when that is another one.
  QCoro::Task<> remove(QString mainFile);
  // A recording that could not be finished (its tracks are kept): says where it is kept, and
  // either tries to finish it now (it is listed as being saved meanwhile, then as a draft) or,
  // once the user chose to delete this only copy, deletes its tracks and files. Nothing while a
  // recording runs or while it is being saved.
  QCoro::Task<> settleUnfinished(QString mainFile);

 signals:
  void changed();

 private:
  // A draft too large for the service: save it in a folder, delete it, or leave it.
  BoundTask<> _settleTooLarge(QString mainFile);
  BoundTask<> _settleUnfinished(QString mainFile);
  // What retry, retryByThemselves and remove run, bound to these drafts (and so to their screen).
  BoundTask<> _retry(QString mainFile, bool automatic);
  BoundTask<> _retryByThemselves(QStringList drafts);
  BoundTask<> _remove(QString mainFile);
  // Lists the drafts anew after one went.
  void _forget(const QString& mainFile);
  // The service client of the screen's application context.
  Api& _api() const;

  QPointer<QWidget> _screen;
  Services _services;
  // The app's recording session, found from the screen: the uploads that run, the recording page.
  std::shared_ptr<RecordingSession> _session;
  QStringList _drafts;
  QMap<QString, QString> _refusals;
  QMap<QString, QString> _owners;
  QMap<QString, double> _progress;
  QMap<QString, QString> _titles;
  QMap<QString, QString> _asking;
  QSet<QString> _sentByThemselves;  // tried once by themselves: never again by themselves
  quint64 _readings = 0;            // readings of the folder begun
  quint64 _shownReading = 0;        // the reading listed now
};
