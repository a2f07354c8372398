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
#include "core/async.h"
#include "core/audio_length.h"
#include "features/home/home_screen.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_files.h"
#include "features/recording/recording_screen.h"
#include "l10n/l10n.h"
#include "store/folders.h"
#include "platform/notifications.h"
#include "ui/message_bar.h"
#include "ui/overlay.h"

namespace {

const QRegularExpression& partName() {
  static const QRegularExpression re(QStringLiteral("-p\\d+\\.(m4a|wav)$"));
  return re;
}

bool isMainFile(const QString& name) {
  return (name.endsWith(QLatin1String(".wav")) || name.endsWith(QLatin1String(".m4a"))) &&
         !partName().match(name).hasMatch();
}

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
         QStringList{baseOf(mainFile) + QStringLiteral(".marks.json"), refusalFileOf(mainFile)};
}

QCoro::Task<> prepareNotifications() {
  try {
    co_await Notifier::_init();
  } catch (const std::exception&) {
    // Reminders are optional on this computer.
  }
}

}  // namespace

QString draftsFolder() { return QDir(documentsDir()).filePath(QStringLiteral("recordings")); }

QStringList pendingDrafts(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) return {};
  // A recording with a segment whose raw tracks are not mixed yet (the capture plugin is mixing
  // them, or the next start will) is not a draft until then: it would be sent without it.
  QSet<QString> unfinished;
  for (const QString& segment : segmentsWithUnmixedTracksIn(folder)) unfinished.insert(recordingBase(segment));
  QStringList mains;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString path = dir.filePath(entry.fileName());
    if (isMainFile(entry.fileName()) && !unfinished.contains(recordingBase(path))) mains << path;
  }
  std::sort(mains.begin(), mains.end(), std::greater<>());
  return mains;
}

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

QCoro::Task<> retryDraft(HomeScreen* screen, QString mainFile, bool automatic) {
  QPointer<HomeScreen> self = screen;
  if (!self || self->state().draftProgress.contains(mainFile)) co_return;
  // Kept now: the message is still shown when the screen went away meanwhile.
  QPointer<QWidget> window = screen->window();
  const auto t = l10n(screen);

  const std::optional<QDateTime> startedAt = draftStartTime(mainFile);
  const QStringList parts = draftSegments(mainFile);
  self->mutableState().draftProgress.insert(mainFile, 0);
  self->refresh();

  const std::optional<ProcessingOptions> options = savedProcessingOptions();
  UploadFields fields;
  fields.extraParts = parts;
  fields.startedAt = startedAt;
  fields.marks = draftMarks(mainFile);
  fields.durationSec = audioLengthWholeSec(QStringList{mainFile} + parts);
  const auto onProgress = [self, mainFile](qint64 sent, qint64 total) {
    if (!self || total <= 0) return;
    auto& progress = self->mutableState().draftProgress;
    if (!progress.contains(mainFile)) return;
    const double before = progress.value(mainFile);
    const double now = double(sent) / double(total);
    progress.insert(mainFile, now);
    if (std::lround(before * 100) != std::lround(now * 100)) self->refresh();  // the percent changed
  };
  bool delivered = true;
  std::optional<QString> answered;  // the service's text when it answered with an error
  bool refused = false;
  try {
    co_await Api::instance().uploadMeeting(mainFile, onProgress, options ? options->language : std::nullopt,
                                           options ? std::optional<QString>(options->tier) : std::nullopt,
                                           std::move(fields));
  } catch (const ApiException& e) {
    delivered = false;
    if (e.statusCode) {
      answered = e.message;
      refused = refusesRecording(*e.statusCode);
    }
  } catch (const FileError&) { delivered = false; } catch (const JsonTypeError&) {
    delivered = false;
  }

  // Not sent again by itself: the same files would be refused the same way.
  if (refused) rememberRefusal(mainFile, *answered);
  if (!delivered && !automatic) {
    // Above the screen's floating buttons while it is shown, else at the window's foot.
    if (QWidget* anchor = self ? static_cast<QWidget*>(self) : window.data())
      ui::showMessage(anchor, answered ? *answered : t->stillOffline());
  }
  if (self) {
    self->mutableState().draftProgress.remove(mainFile);
    if (refused) self->mutableState().draftRefusals.insert(mainFile, *answered);
    self->refresh();
  }
  if (!delivered) co_return;

  // The meeting is at the service now. A main file that stays would list the draft again.
  if (!QFile::remove(mainFile) && QFile::exists(mainFile))
    throw std::runtime_error("the delivered recording could not be deleted");
  for (const QString& file : filesOf(mainFile, parts).mid(1)) QFile::remove(file);
  spawn(prepareNotifications());
  if (self) co_await self->load(true);
}

QCoro::Task<> autoRetryDrafts(HomeScreen* screen, QStringList drafts) {
  QPointer<HomeScreen> self = screen;
  if (!self || recordingActive || self->state().importing) co_return;
  for (const QString& path : drafts) {
    if (!self) co_return;
    const HomeScreenState& s = self->state();
    if (s.retriedDrafts.contains(path) || s.draftProgress.contains(path) || draftRefusal(path)) continue;
    if (recordingActive) co_return;
    self->mutableState().retriedDrafts.insert(path);
    try {
      co_await retryDraft(self, path, true);
    } catch (const std::runtime_error&) {
      // The draft stays listed; a tap tries it again.
    }
  }
}

QCoro::Task<> deleteDraft(HomeScreen* screen, QString mainFile) {
  QPointer<HomeScreen> self = screen;
  if (!self || self->state().draftProgress.contains(mainFile)) co_return;
  const auto t = l10n(screen);
  const bool sure = co_await ui::confirm(screen, t->deleteRecordingTitle(), QString(), t->delete_(), t->cancel(), true);
  if (!sure || !self || self->state().draftProgress.contains(mainFile)) co_return;
  // The main file goes first: once it is gone the draft is no longer listed.
  if (!QFile::remove(mainFile) && QFile::exists(mainFile)) {
    ui::showMessage(self, t->couldNotDeleteRecording());
    co_return;
  }
  for (const QString& file : filesOf(mainFile, draftSegments(mainFile)).mid(1)) QFile::remove(file);
  auto& state = self->mutableState();
  state.drafts.removeAll(mainFile);
  state.draftRefusals.remove(mainFile);
  self->refresh();
  co_await self->load(true);
}
