#include "features/home/home_drafts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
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
#include "core/audio_length.h"
#include "features/home/meeting_list_model.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/notifications.h"
#include "store/folders.h"
#include "store/unsent_recordings.h"
#include "ui/message_bar.h"
#include "ui/overlay.h"

namespace {

// The main file without its extension.
QString baseOf(const QString& mainFile) { return mainFile.left(mainFile.size() - 4); }

// Where the service's text of a refusal is kept, beside the draft.
QString refusalFileOf(const QString& mainFile) { return baseOf(mainFile) + QStringLiteral(".refused"); }

void rememberRefusal(const QString& mainFile, const QString& text) {
  QFile file(refusalFileOf(mainFile));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

// Every file of the draft; the main file first.
QStringList filesOf(const QString& mainFile, const QStringList& parts) {
  return QStringList{mainFile} + parts +
         QStringList{baseOf(mainFile) + QStringLiteral(".marks.json"), refusalFileOf(mainFile), ownerFileOf(mainFile)};
}

QCoro::Task<> prepareNotifications() {
  try {
    co_await Notifier::_init();
  } catch (const std::exception&) {
    // Reminders are optional on this computer.
  }
}

}  // namespace

QStringList draftSegments(const QString& mainFile) {
  const QFileInfo main(mainFile);
  const QString base = QFileInfo(baseOf(mainFile)).fileName();
  const QRegularExpression part(QStringLiteral("^") + QRegularExpression::escape(base) +
                                QStringLiteral("-p(\\d+)\\.(m4a|wav)$"));
  QList<std::pair<qint64, QString>> found;
  for (const QString& name : main.dir().entryList(QDir::Files | QDir::Hidden)) {
    const auto match = part.match(name);
    if (!match.hasMatch()) continue;
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    found.append({ok ? n : 0, main.dir().filePath(name)});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList parts;
  for (const auto& [n, path] : found) parts << path;
  return parts;
}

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
  QFile file(refusalFileOf(mainFile));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString text = QString::fromUtf8(file.read(64 * 1024)).trimmed();
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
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

QMap<QString, QString> draftsOfOtherAccounts(const QStringList& drafts, const std::optional<QString>& userId) {
  QMap<QString, QString> others;
  for (const QString& path : drafts) {
    const std::optional<RecordingOwner> owner = recordingOwner(path);
    if (!mayBeSentBy(owner, userId)) others.insert(path, owner->email);
  }
  return others;
}

namespace {

// What became of one attempt to send a draft.
struct DraftAttempt {
  bool sent = false;                // the service has it; its files are gone
  bool skipped = false;             // another account's, or being uploaded already: nothing was sent
  std::optional<QString> answered;  // the service's text when it answered with an error
  bool refused = false;             // the service refused the recording itself
};

// Sends one draft into the account signed in now and deletes its files once delivered, with its
// upload registered in `session`. Nothing is sent when it is another account's or is being
// uploaded already. Fails only when the delivered draft's main file cannot be deleted.
QCoro::Task<DraftAttempt> sendDraft(std::shared_ptr<RecordingSession> session, QString mainFile) {
  DraftAttempt attempt;
  const std::optional<QString> userId = Api::instance().session().userId();
  // Never into another account: the draft waits until the one that made it signs in again.
  attempt.skipped = !mayBeSentBy(recordingOwner(mainFile), userId);
  if (attempt.skipped) co_return attempt;
  // One upload per recording: the recording page, or an earlier tap, may be sending it now.
  UploadInFlight upload(session->uploads, mainFile);
  attempt.skipped = !upload.registered();
  if (attempt.skipped) co_return attempt;
  // Sent by this account from now on, also when this attempt fails.
  if (userId) claimRecordings({mainFile}, RecordingOwner{*userId, QString()});

  const QStringList parts = draftSegments(mainFile);
  const std::optional<ProcessingOptions> options = savedProcessingOptions();
  UploadFields fields;
  fields.extraParts = parts;
  fields.startedAt = draftStartTime(mainFile);
  fields.marks = draftMarks(mainFile);
  fields.durationSec = audioLengthWholeSec(QStringList{mainFile} + parts);
  const auto onProgress = [&uploads = session->uploads, mainFile](qint64 sent, qint64 total) {
    if (total > 0) uploads.setProgress(mainFile, double(sent) / double(total));
  };
  try {
    co_await Api::instance().upload().uploadMeeting(mainFile, onProgress, options ? options->language : std::nullopt,
                                           options ? std::optional<QString>(options->tier) : std::nullopt,
                                           std::move(fields));
    attempt.sent = true;
  } catch (const ApiException& e) {
    if (e.statusCode) {
      attempt.answered = errorText(e);
      attempt.refused = refusesRecording(*e.statusCode);
    }
  } catch (const FileError&) {
  } catch (const JsonTypeError&) {}

  // Not sent again by itself: the same files would be refused the same way.
  if (attempt.refused) rememberRefusal(mainFile, *attempt.answered);
  if (!attempt.sent) co_return attempt;
  // The meeting is at the service now. A main file that stays would list the draft again.
  upload.delivered();
  if (!QFile::remove(mainFile) && QFile::exists(mainFile))
    throw std::runtime_error("the delivered recording could not be deleted");
  for (const QString& file : filesOf(mainFile, parts).mid(1)) QFile::remove(file);
  spawn(prepareNotifications());
  co_return attempt;
}

}  // namespace

HomeDrafts::HomeDrafts(QWidget* screen, Services services)
    : QObject(screen), _screen(screen), _services(std::move(services)), _session(RecordingSession::of(screen)) {
  // The uploads of drafts, also those the recording page left running: their rows show the progress.
  connect(&_session->uploads, &UploadsInFlight::changed, this, [this] {
    _progress = draftsInFlight(_drafts, _session->uploads);
    emit changed();
  });
}

QCoro::Task<QStringList> HomeDrafts::pending() const { return _services.pending(); }

void HomeDrafts::setListed(QStringList drafts, QMap<QString, QString> refusals, QMap<QString, QString> owners) {
  _drafts = std::move(drafts);
  _refusals = std::move(refusals);
  _owners = std::move(owners);
  _progress = draftsInFlight(_drafts, _session->uploads);
  emit changed();
}

QCoro::Task<> HomeDrafts::retry(QString mainFile, bool automatic) {
  QPointer<HomeDrafts> self = this;
  QWidget* screen = _screen;
  if (!screen) co_return;
  // Kept now: the message is still shown when the screen went away meanwhile.
  QPointer<QWidget> window = screen->window();
  const auto t = l10n(screen);
  if (const std::optional<RecordingOwner> owner = recordingOwner(mainFile);
      !automatic && !mayBeSentBy(owner, Api::instance().session().userId())) {
    ui::showMessage(screen, waitingForAccountText(owner->email, *t));
    co_return;
  }
  const DraftAttempt attempt = co_await sendDraft(_session, mainFile);
  if (attempt.skipped) co_return;
  if (!attempt.sent && !automatic) {
    // Above the screen's floating buttons while it is shown, else at the window's foot.
    if (QWidget* anchor = self ? self->_screen.data() : window.data())
      ui::showMessage(anchor, attempt.answered ? *attempt.answered : t->stillOffline());
  }
  if (self && attempt.refused) {
    _refusals.insert(mainFile, *attempt.answered);
    emit changed();
  }
  if (attempt.sent && self) co_await _services.reload();
}

QCoro::Task<bool> sendDraftsNow(QWidget* anchor, QStringList drafts) {
  QPointer<QWidget> shown = anchor;
  const std::shared_ptr<RecordingSession> session = RecordingSession::of(anchor);
  const auto t = l10n(anchor);
  bool allSent = true;
  for (int i = 0; i < drafts.size(); ++i) {
    if (shown) ui::showMessage(shown, t->uploadingNofM(i + 1, int(drafts.size())));
    try {
      allSent = (co_await sendDraft(session, drafts[i])).sent && allSent;
    } catch (const std::runtime_error&) {
      // Delivered, but its file stays listed: it is not sent again from here.
      allSent = false;
    }
  }
  co_return allSent;
}

QCoro::Task<> HomeDrafts::retryByThemselves(QStringList drafts) {
  QPointer<HomeDrafts> self = this;
  if (_session->recordingActive || _services.importing()) co_return;
  for (const QString& path : drafts) {
    if (!self) co_return;
    if (_sentByThemselves.contains(path) || _session->uploads.contains(path) || draftRefusal(path)) continue;
    if (_session->recordingActive) co_return;
    _sentByThemselves.insert(path);
    try {
      co_await retry(path, true);
    } catch (const std::runtime_error&) {
      // The draft stays listed; a tap tries it again.
    }
  }
}

QCoro::Task<> HomeDrafts::remove(QString mainFile) {
  QPointer<HomeDrafts> self = this;
  QWidget* screen = _screen;
  if (!screen || _session->uploads.contains(mainFile)) co_return;
  const auto t = l10n(screen);
  const bool sure = co_await ui::confirm(screen, t->deleteRecordingTitle(), QString(), t->delete_(), t->cancel(), true);
  if (!sure || !self || !_screen || _session->uploads.contains(mainFile)) co_return;
  // The main file goes first: once it is gone the draft is no longer listed.
  if (!QFile::remove(mainFile) && QFile::exists(mainFile)) {
    ui::showMessage(_screen, t->couldNotDeleteRecording());
    co_return;
  }
  for (const QString& file : filesOf(mainFile, draftSegments(mainFile)).mid(1)) QFile::remove(file);
  _drafts.removeAll(mainFile);
  _refusals.remove(mainFile);
  emit changed();
  co_await _services.reload();
}
