#include "features/home/home_drafts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "api/api.h"
#include "core/async.h"
#include "core/audio_length.h"
#include "features/home/home_screen.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "l10n/l10n.h"
#include "platform/folders.h"
#include "platform/notifications.h"
#include "ui/message_bar.h"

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

QCoro::Task<> prepareNotifications() {
  try {
    co_await Notifier::_init();
  } catch (...) {
    // Reminders are optional on this computer.
  }
}

}  // namespace

QString draftsFolder() { return QDir(documentsDir()).filePath(QStringLiteral("recordings")); }

QStringList pendingDrafts(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) return {};
  QStringList mains;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden))
    if (isMainFile(entry.fileName())) mains << dir.filePath(entry.fileName());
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

std::optional<int> draftLengthSec(const QString& mainFile) {
  return audioLengthWholeSec(QStringList{mainFile} + draftSegments(mainFile));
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
  try {
    co_await Api::instance().uploadMeeting(mainFile, onProgress, options ? options->language : std::nullopt,
                                           options ? std::optional<QString>(options->tier) : std::nullopt,
                                           std::move(fields));
  } catch (...) { delivered = false; }

  if (!delivered && !automatic) {
    // Above the screen's floating buttons while it is shown, else at the window's foot.
    if (QWidget* anchor = self ? static_cast<QWidget*>(self) : window.data())
      ui::showMessage(anchor, t->stillOffline());
  }
  if (self) {
    self->mutableState().draftProgress.remove(mainFile);
    self->refresh();
  }
  if (!delivered) co_return;

  // The meeting is at the service now. A main file that stays would list the draft again.
  if (!QFile::remove(mainFile) && QFile::exists(mainFile))
    throw std::runtime_error("the delivered recording could not be deleted");
  for (const QString& part : parts) QFile::remove(part);
  QFile::remove(baseOf(mainFile) + QStringLiteral(".marks.json"));
  spawn(prepareNotifications());
  if (self) co_await self->_load(true);
}

QCoro::Task<> autoRetryDrafts(HomeScreen* screen, QStringList drafts) {
  QPointer<HomeScreen> self = screen;
  if (!self || recordingActive || self->state().importing) co_return;
  for (const QString& path : drafts) {
    if (!self) co_return;
    const HomeScreenState& s = self->state();
    if (s.retriedDrafts.contains(path) || s.draftProgress.contains(path)) continue;
    if (recordingActive) co_return;
    self->mutableState().retriedDrafts.insert(path);
    try {
      co_await retryDraft(self, path, true);
    } catch (...) {
      // The draft stays listed; a tap tries it again.
    }
  }
}
