#include "features/home/home_drafts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "api/api.h"
#include "api/uploads_in_flight.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "core/audio_length.h"
#include "features/app_context.h"
#include "features/home/meeting_list_model.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "features/recording_session.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/notifications.h"
#include "store/folders.h"
#include "store/sent_recordings.h"
#include "store/unsent_recordings.h"
#include "ui/file_dialogs.h"
#include "ui/kit.h"

namespace {

// The main file without its extension.
QString baseOf(const QString& mainFile) { return mainFile.left(mainFile.size() - 4); }

// Where the refusal of a draft is kept, beside the draft.
QString refusalFileOf(const QString& mainFile) { return baseOf(mainFile) + QStringLiteral(".refused"); }

constexpr int kTooLarge = 413;

void rememberRefusal(const QString& mainFile, int status, const QString& text) {
  QFile file(refusalFileOf(mainFile));
  const QJsonObject refusal{{QStringLiteral("status"), status}, {QStringLiteral("error"), text}};
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(QJsonDocument(refusal).toJson(QJsonDocument::Compact));
}

// A refusal as kept: its status (none in a file of an older version, which holds the text alone)
// and the service's text.
struct Refusal {
  std::optional<int> status;
  QString text;
};

std::optional<Refusal> readRefusal(const QString& mainFile) {
  QFile file(refusalFileOf(mainFile));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(64 * 1024);
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  if (document.isObject() && document.object().value(QStringLiteral("status")).isDouble()) {
    const QJsonObject refusal = document.object();
    return Refusal{refusal.value(QStringLiteral("status")).toInt(),
                   refusal.value(QStringLiteral("error")).toString().trimmed()};
  }
  const QString text = QString::fromUtf8(bytes).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return Refusal{std::nullopt, text};
}

QCoro::Task<> prepareNotifications(Notifications& notifications) {
  try {
    co_await notifications.ensurePermission();
  } catch (const std::exception&) {
    // Reminders are optional on this computer.
  }
}

}  // namespace

QStringList draftSegments(const QString& mainFile) { return recordingParts(mainFile); }

QList<int> draftMarks(const QString& mainFile) {
  QFile file(baseOf(mainFile) + QStringLiteral(".marks.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  QList<int> marks;
  for (const QJsonValue& v : document.array())
    if (v.isDouble() && std::isfinite(v.toDouble()) && std::abs(v.toDouble()) < 1e9)
      marks << int(std::lround(v.toDouble()));
  return marks;
}

std::optional<QDateTime> draftStartTime(const QString& mainFile) {
  const QString name = QFileInfo(mainFile).fileName();
  bool ok = false;
  const qint64 ms = name.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(ms);
}

std::optional<QString> draftRefusal(const QString& mainFile) {
  const std::optional<Refusal> refusal = readRefusal(mainFile);
  if (!refusal) return std::nullopt;
  // Too large: what the user can do, in the words of the interface.
  if (refusal->status == kTooLarge) return l10n(nullptr)->draftTooLarge();
  if (refusal->text.isEmpty()) return l10n(nullptr)->uploadFailedTryAgain();
  return refusal->text;
}

bool draftTooLarge(const QString& mainFile) {
  const std::optional<Refusal> refusal = readRefusal(mainFile);
  return refusal && refusal->status == kTooLarge;
}

QMap<QString, QString> draftRefusals(const QStringList& drafts) {
  QMap<QString, QString> refusals;
  for (const QString& path : drafts)
    if (const std::optional<QString> text = draftRefusal(path)) refusals.insert(path, *text);
  return refusals;
}

std::optional<int> draftLengthSec(const QString& mainFile) {
  return audioLengthWholeSec(QStringList{mainFile} + draftSegments(mainFile));
}

bool refusesRecording(int status) {
  return status >= 400 && status < 500 && status != 401 && status != 403 && status != 408 && status != 429;
}

QMap<QString, double> draftsInFlight(const QStringList& drafts, const UploadsInFlight& uploads) {
  QMap<QString, double> progress;
  for (const QString& path : drafts)
    if (const std::optional<double> fraction = uploads.progressOf(path)) progress.insert(path, *fraction);
  return progress;
}

RecordingSender currentSender(const ServiceSession& session) {
  return RecordingSender{session.userId(), session.anonymous().value_or(false)};
}

QMap<QString, QString> draftsOfOtherAccounts(const QStringList& drafts, const RecordingSender& sender) {
  QMap<QString, QString> others;
  for (const QString& path : drafts) {
    const OwnerRecord record = readOwnerRecord(path);
    if (sendRight(record, sender) == SendRight::Wait) others.insert(path, record.owner.email);
  }
  return others;
}

QStringList draftsAskingFirst(const QStringList& drafts) {
  QStringList asking;
  for (const QString& path : drafts)
    if (readOwnerRecord(path).state == OwnerRecord::State::Unreadable) asking << path;
  return asking;
}

QMap<QString, QString> draftTitles(const QStringList& drafts) {
  QMap<QString, QString> titles;
  for (const QString& path : drafts) {
    const OwnerRecord record = readOwnerRecord(path);
    if (const QString title = record.owner.title.trimmed(); !title.isEmpty()) titles.insert(path, title);
  }
  return titles;
}

namespace {

// What became of one attempt to send a draft.
struct DraftAttempt {
  bool sent = false;                // the service has it; its files are gone
  bool skipped = false;             // another account's, unreadable, held back, or being uploaded already
  std::optional<QString> answered;  // the text of the service's error answer
  bool refused = false;             // the service refused the recording itself
  bool filesKept = false;           // sent, but its files could not be deleted
};

// How a draft is sent.
struct DraftSending {
  bool userSaidSo = false;      // the user agreed to send it into this account although its record cannot be read
  bool waitForRunning = false;  // an upload of it that runs already counts: wait for it
};

// Sends one draft into the account signed in now and deletes its files once delivered, with its
// upload registered in `session`, through `api`; a delivery asks for the notifications. Nothing is sent when it is another account's, when its owner
// record cannot be read and the user did not say so, or while uploads are held back; one being
// uploaded already is waited for, or skipped. A delivered draft whose files cannot be deleted is
// remembered as sent, and no longer listed.
QCoro::Task<DraftAttempt> sendDraft(Api& api, Notifications& notifications, std::shared_ptr<RecordingSession> session,
                                    QString mainFile,
                                    DraftSending how) {
  DraftAttempt attempt;
  // The service has it already: its files only wait to be deleted.
  if (recordingSent(mainFile)) {
    attempt.sent = attempt.filesKept = true;
    co_return attempt;
  }
  const RecordingSender sender = currentSender(api.session());
  const SendRight right = sendRight(readOwnerRecord(mainFile), sender);
  // Never into another account: the draft waits until the one that made it signs in again; and
  // never into any account without the user's say when the record cannot tell.
  attempt.skipped = right == SendRight::Wait || (right == SendRight::Ask && !how.userSaidSo);
  if (attempt.skipped) co_return attempt;
  // One upload per recording: the recording page, or an earlier tap, may be sending it now.
  if (session->uploads().contains(mainFile)) {
    if (how.waitForRunning) {
      attempt.sent = co_await session->uploads().waitForEnd(mainFile);
    } else {
      attempt.skipped = true;
    }
    co_return attempt;
  }
  UploadInFlight upload(session->uploads(), mainFile);
  attempt.skipped = !upload.registered();
  if (attempt.skipped) co_return attempt;
  // Sent by this identity from now on, also when this attempt fails.
  if (right == SendRight::Ask) {
    // The user said it is this account's: the record says so from now on.
    writeRecordingOwner(mainFile,
                        RecordingOwner{sender.userId.value_or(QString()), QString(), sender.anonymous, {}, {}});
  } else {
    claimRecordings({mainFile}, RecordingOwner{sender.userId.value_or(QString()), QString(), sender.anonymous, {}, {}});
  }
  const RecordingOwner owner = readOwnerRecord(mainFile).owner;

  const QStringList parts = draftSegments(mainFile);
  const std::optional<ProcessingOptions> options = savedProcessingOptions();
  UploadFields fields;
  fields.extraParts = parts;
  fields.startedAt = draftStartTime(mainFile);
  fields.marks = draftMarks(mainFile);
  fields.durationSec = audioLengthWholeSec(QStringList{mainFile} + parts);
  // The name and template typed while recording.
  if (!owner.title.trimmed().isEmpty()) fields.title = owner.title;
  if (!owner.templateName.isEmpty()) fields.templateName = owner.templateName;
  const auto onProgress = [&uploads = session->uploads(), mainFile](qint64 sent, qint64 total) {
    if (total > 0) uploads.setProgress(mainFile, double(sent) / double(total));
  };
  std::optional<int> status;
  try {
    co_await api.upload().uploadMeeting(mainFile, onProgress, options ? options->language : std::nullopt,
                                        options ? std::optional<QString>(options->tier) : std::nullopt,
                                        std::move(fields));
    attempt.sent = true;
  } catch (const ApiException& e) {
    if (e.statusCode) {
      status = e.statusCode;
      attempt.answered = errorText(e);
      attempt.refused = refusesRecording(*e.statusCode);
    }
  } catch (const FileError&) {
  } catch (const JsonTypeError&) {}

  // Not sent again by itself: the same files would be refused the same way.
  if (attempt.refused) {
    // The service's text, kept as it came; one too large is told in the catalogue's words, with
    // what the user can do (a proxy's page, or a bare status, says nothing of it).
    rememberRefusal(mainFile, *status, *status == kTooLarge ? QString() : *attempt.answered);
    attempt.answered = draftRefusal(mainFile);
  }
  if (!attempt.sent) co_return attempt;
  // The meeting is at the service now: marked so before its files go, it is never listed as unsent
  // again, nor sent twice, should they stay (a folder that cannot be written, a file another
  // program holds). Each listing tries the deletion again.
  markRecordingSent(mainFile);
  upload.delivered();
  attempt.filesKept = !deleteRecordingFiles(mainFile);
  spawn(prepareNotifications(notifications));
  co_return attempt;
}

}  // namespace

HomeDrafts::HomeDrafts(QWidget* screen, Services services)
    : QObject(screen), _screen(screen), _services(std::move(services)), _session(AppContext::of(screen).recording) {
  // The uploads of drafts, also those the recording page left running: their rows show the progress.
  connect(&_session->uploads(), &UploadsInFlight::changed, this, [this] {
    _progress = draftsInFlight(_drafts, _session->uploads());
    emit changed();
  });
}

QCoro::Task<DraftListing> HomeDrafts::pending() {
  // Numbered as it begins; nothing of this object is touched once the reading runs.
  const quint64 read = ++_readings;
  QStringList drafts = co_await _services.pending();
  co_return DraftListing{std::move(drafts), read};
}

Api& HomeDrafts::_api() const { return *AppContext::of(_screen).api; }

bool HomeDrafts::setListed(const DraftListing& listing, QMap<QString, QString> refusals,
                           QMap<QString, QString> owners) {
  if (listing.read < _shownReading) return false;
  _shownReading = listing.read;
  // An owner record goes with its recording: one whose recording was sent or deleted goes too.
  removeStrayOwnerRecords(draftsFolder());
  // The files of a recording the service has confirmed are deleted as soon as they can be; while
  // they stay, the user hears once where they are and why.
  if (const QStringList kept = removeSentRecordings(); !kept.isEmpty() && !takeUntoldSentRecordings().isEmpty())
    ui::showMessage(_screen, l10n(_screen)->sentRecordingNotDeleted(
                                 isolate(QDir::toNativeSeparators(QFileInfo(kept.first()).absolutePath()))));
  _drafts = listing.drafts;
  _refusals = std::move(refusals);
  _owners = std::move(owners);
  _titles = draftTitles(_drafts);
  _asking.clear();
  const QString email = _api().session().email().value_or(QString());
  for (const QString& path : draftsAskingFirst(_drafts)) _asking.insert(path, email);
  _progress = draftsInFlight(_drafts, _session->uploads());
  emit changed();
  return true;
}

namespace {

// What becomes of a draft too large for the service.
enum class TooLargeChoice { Save, Delete };
// What becomes of a recording that could not be finished.
enum class UnfinishedChoice { TryAgain, Delete };

// The account a draft whose owner record cannot be read would go to: its address, or words for it.
QString accountToAsk(const AppLocalizations& t, const ServiceSession& session) {
  const std::optional<QString> email = session.email();
  return email && !email->isEmpty() ? isolate(*email) : t.accountInUse();
}

// Sends one draft and, for a send the user started, says why it failed: above the screen's
// floating buttons while it is shown, else at the window's foot. Not bound to the screen: the send
// goes on when home closes, and its failure is still told.
QCoro::Task<DraftAttempt> sendTelling(Api& api, Notifications& notifications, std::shared_ptr<RecordingSession> session,
                                      QString mainFile, DraftSending how, bool automatic, QPointer<QWidget> screen,
                                      QPointer<QWidget> window, QString offline) {
  const DraftAttempt attempt = co_await sendDraft(api, notifications, std::move(session), mainFile, how);
  if (!attempt.skipped && !attempt.sent && !automatic)
    if (QWidget* anchor = screen ? screen.data() : window.data())
      ui::showMessage(anchor, attempt.answered ? *attempt.answered : offline);
  co_return attempt;
}

}  // namespace

QCoro::Task<> HomeDrafts::retry(QString mainFile, bool automatic) { return _retry(std::move(mainFile), automatic); }

BoundTask<> HomeDrafts::_retry(QString mainFile, bool automatic) {
  QWidget* screen = _screen;
  if (!screen) co_return;
  const auto t = l10n(screen);
  const OwnerRecord record = readOwnerRecord(mainFile);
  Api& api = _api();
  const SendRight right = sendRight(record, currentSender(api.session()));
  DraftSending how;
  if (!automatic) {
    if (right == SendRight::Wait) {
      ui::showMessage(screen, waitingForAccountText(record.owner.email, *t));
      co_return;
    }
    if (draftTooLarge(mainFile)) {
      co_await _settleTooLarge(mainFile);
      co_return;
    }
    if (right == SendRight::Ask) {
      if (_session->uploads().contains(mainFile)) co_return;
      // Nobody can tell whose it is: only the user sends it into this account.
      const QString account = accountToAsk(*t, api.session());
      how.userSaidSo = co_await ui::confirm(screen, t->sendDraftToAccountTitle(account), t->sendDraftToAccountBody(),
                                            t->sendNow(), t->cancel());
      if (!how.userSaidSo) co_return;
    }
  }
  // The window is taken now: the failure is still told when the screen went away meanwhile.
  const DraftAttempt attempt =
      co_await sendTelling(api, *AppContext::of(screen).notifications, _session, mainFile, how, automatic, _screen,
                           screen->window(), t->stillOffline());
  if (attempt.skipped) co_return;
  if (attempt.refused || how.userSaidSo) {
    if (attempt.refused) _refusals.insert(mainFile, *attempt.answered);
    _asking.remove(mainFile);
    emit changed();
  }
  if (attempt.sent) co_await _services.reload();
}

// Not bound to the anchor: the sends the user asked for go on when it goes; only their progress is
// shown while it is there.
QCoro::Task<bool> sendDraftsNow(QWidget* anchor, QStringList drafts) {
  QPointer<QWidget> shown = anchor;
  const AppContext& context = AppContext::of(anchor);
  Api& api = *context.api;
  Notifications& notifications = *context.notifications;
  const std::shared_ptr<RecordingSession> session = context.recording;
  const auto t = l10n(anchor);
  bool allSent = true;
  for (int i = 0; i < drafts.size(); ++i) {
    if (shown) ui::showMessage(shown, t->uploadingNofM(i + 1, int(drafts.size())));
    // One on its way already counts once it arrives.
    allSent = (co_await sendDraft(api, notifications, session, drafts[i], DraftSending{.waitForRunning = true})).sent &&
              allSent;
  }
  co_return allSent;
}

QCoro::Task<> HomeDrafts::retryByThemselves(QStringList drafts) { return _retryByThemselves(std::move(drafts)); }

BoundTask<> HomeDrafts::_retryByThemselves(QStringList drafts) {
  if (_session->recording() || _services.importing()) co_return;
  for (const QString& path : drafts) {
    if (_sentByThemselves.contains(path) || _session->uploads().contains(path) || draftRefusal(path)) continue;
    if (_session->recording()) co_return;
    _sentByThemselves.insert(path);
    try {
      co_await _retry(path, true);
    } catch (const std::runtime_error&) {
      // A draft whose send failed stays listed; a tap tries it again.
    }
  }
}

QCoro::Task<> HomeDrafts::remove(QString mainFile) { return _remove(std::move(mainFile)); }

BoundTask<> HomeDrafts::_remove(QString mainFile) {
  QWidget* screen = _screen;
  if (!screen || _session->uploads().contains(mainFile)) co_return;
  const auto t = l10n(screen);
  // Another account's recording is named by that account; every draft is the only copy there is.
  const OwnerRecord record = readOwnerRecord(mainFile);
  QString title = t->deleteRecordingTitle();
  if (sendRight(record, currentSender(_api().session())) == SendRight::Wait)
    title = record.owner.email.isEmpty() ? t->deleteDraftOfOtherAccountTitle()
                                         : t->deleteDraftOfAccountTitle(isolate(record.owner.email));
  const bool sure = co_await ui::confirm(screen, title, t->deleteDraftBody(), t->delete_(), t->cancel(), true);
  if (!sure || _session->uploads().contains(mainFile)) co_return;
  // The main file goes first: once it is gone the draft is no longer listed.
  if (!deleteRecordingFiles(mainFile)) {
    ui::showMessage(_screen, t->couldNotDeleteRecording());
    co_return;
  }
  _forget(mainFile);
  co_await _services.reload();
}

void HomeDrafts::_forget(const QString& mainFile) {
  _drafts.removeAll(mainFile);
  _refusals.remove(mainFile);
  _owners.remove(mainFile);
  _titles.remove(mainFile);
  _asking.remove(mainFile);
  emit changed();
}

QCoro::Task<> HomeDrafts::settleUnfinished(QString mainFile) { return _settleUnfinished(std::move(mainFile)); }

BoundTask<> HomeDrafts::_settleUnfinished(QString mainFile) {
  QWidget* screen = _screen;
  // A recording that runs now may be writing into the same folder; one being saved is on its way.
  if (!screen || _session->recording() || _session->recoveries().saving(mainFile)) co_return;
  const auto t = l10n(screen);
  auto* dialog = new ui::ResultDialog<UnfinishedChoice>(screen);
  dialog->setTitle(t->unfinishedRecordingTitle());
  dialog->setText(t->unfinishedRecordingBody(isolate(QDir::toNativeSeparators(QFileInfo(mainFile).absolutePath()))));
  dialog->addCancelButton(t->cancel());
  dialog->addButton(t->delete_(), UnfinishedChoice::Delete)->setColors(QColor(), ui::Theme::scheme().error());
  dialog->addButton(t->retryAction(), UnfinishedChoice::TryAgain, ui::Button::Variant::Filled)->setAccent(true);
  const std::optional<UnfinishedChoice> choice = co_await dialog->exec();
  if (!choice || _session->recording() || _session->recoveries().saving(mainFile)) co_return;
  if (*choice == UnfinishedChoice::TryAgain) {
    // Listed as being saved meanwhile; once saved it is a draft, and sent as any other.
    co_await finishUnfinishedRecording(_session, mainFile);
    co_return;
  }
  // The body said that this is its only copy.
  if (!deleteUnfinishedRecording(mainFile)) {
    ui::showMessage(_screen, t->couldNotDeleteRecording());
    co_return;
  }
  _session->recoveries().forget(mainFile);
  co_await _services.reload();
}

BoundTask<> HomeDrafts::_settleTooLarge(QString mainFile) {
  QWidget* screen = _screen;
  if (!screen || _session->uploads().contains(mainFile)) co_return;
  const auto t = l10n(screen);
  auto* dialog = new ui::ResultDialog<TooLargeChoice>(screen);
  dialog->setTitle(t->draftTooLargeTitle());
  dialog->setText(t->draftTooLargeBody());
  dialog->addCancelButton(t->cancel());
  dialog->addButton(t->delete_(), TooLargeChoice::Delete)->setColors(QColor(), ui::Theme::scheme().error());
  dialog->addButton(t->saveRecordingsToFolder(), TooLargeChoice::Save, ui::Button::Variant::Filled)->setAccent(true);
  const std::optional<TooLargeChoice> choice = co_await dialog->exec();
  if (!choice || _session->uploads().contains(mainFile)) co_return;
  if (*choice == TooLargeChoice::Delete) {
    // The question said that this is the only copy.
    if (!deleteRecordingFiles(mainFile)) {
      ui::showMessage(_screen, t->couldNotDeleteRecording());
      co_return;
    }
  } else {
    const QString folder = co_await ui::chooseFolder(_screen, t->chooseRecordingsFolder(), documentsDir());
    if (folder.isEmpty()) co_return;
    if (!moveRecordingTo(mainFile, folder)) {
      ui::showMessage(_screen, t->couldNotSaveRecordingsThere());
      co_return;
    }
    ui::showMessage(_screen, t->recordingSavedIn(isolate(QDir::toNativeSeparators(folder))));
  }
  _forget(mainFile);
  co_await _services.reload();
}
