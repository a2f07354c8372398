#include "features/home/home_imports.h"

#include <QPointer>
#include <QScopeGuard>

#include <utility>

#include "api/api.h"
#include "core/async.h"
#include "core/audio_length.h"
#include "features/app_context.h"
#include "features/recording/processing_options_sheet.h"
#include "features/routes.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/credential_store.h"
#include "store/pending_imports.h"
#include "ui/file_dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

namespace {

constexpr int kPositionMessageMs = 300 * 1000;  // "file i of n" stays until the next one

void hideMessage(QWidget* window) {
  if (!window) return;
  if (ui::MessageBar* bar = ui::MessageBar::current(window)) bar->dismiss();
}

}  // namespace

QCoro::Task<QStringList> chooseAudioFiles(QWidget* anchor, QStringList extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  const QString filter =
      l10n(anchor)->importARecording() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
  co_return co_await ui::chooseFilesToOpen(anchor, l10n(anchor)->importARecording(), filter, /*multiple=*/true);
}

QStringList importableExtensions() {
  return {QStringLiteral("m4a"), QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("mp4"),
          QStringLiteral("aac"), QStringLiteral("ogg"),  QStringLiteral("flac"), QStringLiteral("opus"),
          QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("m4b"),  QStringLiteral("caf")};
}

QStringList importableSharedPaths(const engine::EncodableList& values) {
  const QStringList extensions = importableExtensions();
  QStringList paths;
  for (const engine::EncodableValue& value : values) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text) continue;
    const QString path = QString::fromStdString(*text);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && extensions.contains(path.mid(dot + 1).toLower())) paths << path;
  }
  return paths;
}

HomeImports::HomeImports(QWidget* screen, Services services)
    : QObject(screen), _screen(screen), _services(std::move(services)) {}

void HomeImports::_setImporting(bool importing) {
  _importing = importing;
  _progress.reset();
  emit changed();
}

void HomeImports::_setProgress(std::optional<double> progress) {
  _progress = progress;
  emit changed();
}

QCoro::Task<> HomeImports::importFiles() {
  QPointer<HomeImports> self = this;
  QStringList picked;
  try {
    picked = co_await _services.pickFiles(_screen, importableExtensions());
  } catch (const std::runtime_error&) {
    if (self && _screen) ui::showMessage(_screen, l10n(_screen)->couldNotOpenFilePicker());
    co_return;
  }
  picked.removeAll(QString());
  if (!picked.isEmpty() && self && _screen) co_await importPaths(picked);
}

QCoro::Task<> HomeImports::importPaths(QStringList paths) {
  QPointer<HomeImports> self = this;
  QWidget* screen = _screen;
  if (!screen) co_return;
  QPointer<QWidget> window = screen->window();
  const auto t = l10n(screen);
  Api& api = *AppContext::of(screen).api;
  try {
    co_await api.session().init();
  } catch (const ApiError&) {
    // The upload says what is wrong.
  } catch (const CredentialStoreError&) {}
  if (!self || !_screen) co_return;
  const ProcessingOptions options = co_await askProcessingOptions(_screen);
  if (!self || !_screen) co_return;
  _setImporting(true);

  const int n = int(paths.size());
  int failures = 0;
  std::optional<QString> lastId;
  std::optional<QString> answered;  // the service's text of the last refused file
  // The import ends here however it ends; the pending list stays only when it was cut short.
  auto cutShort = qScopeGuard([self] {
    if (self) self->_setImporting(false);
  });
  for (int i = 0; i < n; ++i) {
    savePendingImports(paths.mid(i));
    if (n >= 2) {
      hideMessage(window);
      if (QWidget* anchor = self && _screen ? _screen.data() : window.data())
        ui::showMessage(anchor, t->uploadingNofM(i + 1, n), {}, {}, kPositionMessageMs);
    }
    const auto onProgress = [self](qint64 sent, qint64 total) {
      if (!self || total <= 0) return;
      self->_setProgress(double(sent) / double(total));
    };
    // The length read from the file itself; none when its headers do not tell it.
    UploadFields fields;
    fields.durationSec = audioLengthWholeSec({paths[i]});
    try {
      lastId =
          co_await api.upload().uploadMeeting(paths[i], onProgress, options.language, options.tier, std::move(fields));
      answered.reset();
    } catch (const ApiException& e) {
      ++failures;
      lastId.reset();
      answered = e.kind != ErrorKind::network ? std::optional<QString>(errorText(e)) : std::nullopt;
    } catch (const FileError&) {
      ++failures;
      lastId.reset();
      answered.reset();
    } catch (const JsonTypeError&) {
      ++failures;
      lastId.reset();
      answered.reset();
    }
    // The file is done with: a start after this point does not send it again.
    savePendingImports(paths.mid(i + 1));
    if (self) _setProgress(std::nullopt);
  }
  cutShort.dismiss();
  savePendingImports({});
  if (self) _setImporting(false);
  hideMessage(window);
  if (!self || !_screen) co_return;
  co_await _services.reload();
  if (!self || !_screen) co_return;

  if (n == 1) {
    if (failures == 0 && lastId) {
      if (Navigator* navigator = Navigator::of(_screen))
        co_await Routes::of(_screen).openMeeting(navigator, *lastId, std::nullopt);
    } else if (failures > 0) {
      // The service's own words when it answered (a file that is not audio, ...); else the
      // connection is what failed.
      ui::showMessage(_screen, answered ? *answered : t->importFailed());
    }
  } else if (failures == 0) {
    ui::showMessage(_screen, t->importedAll(n));
  } else {
    ui::showMessage(_screen, t->importPartial(n - failures, n, failures));
  }
  if (self && _screen && !_queued.isEmpty()) spawn(drainQueue());
}

QCoro::Task<> HomeImports::drainQueue() {
  QPointer<HomeImports> self = this;
  while (self && _screen && !_queued.isEmpty() && !_importing) {
    const QStringList queued = std::exchange(_queued, {});
    emit changed();
    co_await importPaths(queued);
  }
}

QCoro::Task<> HomeImports::takeSharedFiles() {
  QPointer<HomeImports> self = this;
  const engine::MethodResponse answer = co_await invokeMethod("quorvanta/share", "takeShared");
  if (answer.kind != engine::MethodResponse::Kind::success || !self || !_screen) co_return;
  const auto* list = std::get_if<engine::EncodableList>(&answer.result);
  const QStringList paths = list ? importableSharedPaths(*list) : QStringList{};
  if (paths.isEmpty()) co_return;
  _queued << paths;
  emit changed();
  if (_importing) co_return;  // imported when the running import ends
  _services.closePagesAbove();
  co_await drainQueue();
}

QCoro::Task<> HomeImports::resumePending() {
  QPointer<HomeImports> self = this;
  const QStringList paths = takePendingImports();
  if (paths.isEmpty() || !self || !_screen) co_return;
  ui::showMessage(_screen, l10n(_screen)->finishingUploads(int(paths.size())));
  _queued << paths;
  emit changed();
  if (!_importing) co_await drainQueue();
}
