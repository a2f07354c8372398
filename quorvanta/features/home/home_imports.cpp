#include "features/home/home_imports.h"

#include <QPointer>
#include <QScopeGuard>

#include <utility>

#include "api/api.h"
#include "core/async.h"
#include "core/audio_length.h"
#include "features/home/home_links.h"
#include "features/home/home_screen.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/recording/processing_options_sheet.h"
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

QCoro::Task<QStringList> systemPicker(QWidget* anchor, QStringList extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  const QString filter =
      l10n(anchor)->importARecording() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
  co_return co_await ui::chooseFilesToOpen(anchor, l10n(anchor)->importARecording(), filter, /*multiple=*/true);
}

void hideMessage(QWidget* window) {
  if (!window) return;
  if (ui::MessageBar* bar = ui::MessageBar::current(window)) bar->dismiss();
}

}  // namespace

std::function<QCoro::Task<QStringList>(QWidget*, QStringList)> pickAudioFiles = systemPicker;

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

QCoro::Task<> importAudio(HomeScreen* screen) {
  QPointer<HomeScreen> self = screen;
  QStringList picked;
  try {
    picked = co_await pickAudioFiles(screen, importableExtensions());
  } catch (const std::runtime_error&) {
    if (self) ui::showMessage(self, l10n(self)->couldNotOpenFilePicker());
    co_return;
  }
  picked.removeAll(QString());
  if (!picked.isEmpty() && self) co_await importPaths(self, picked);
}

QCoro::Task<> importPaths(HomeScreen* screen, QStringList paths) {
  QPointer<HomeScreen> self = screen;
  QPointer<QWidget> window = screen->window();
  const auto t = l10n(screen);
  try {
    co_await Api::instance().init();
  } catch (const ApiError&) {
    // The upload says what is wrong.
  } catch (const CredentialStoreError&) {}
  if (!self) co_return;
  const ProcessingOptions options = co_await askProcessingOptions(self);
  if (!self) co_return;
  self->mutableState().importing = true;
  self->refresh();

  const int n = int(paths.size());
  int failures = 0;
  std::optional<QString> lastId;
  std::optional<QString> answered;  // the service's text of the last refused file
  // The import ends here however it ends; the pending list stays only when it was cut short.
  auto cutShort = qScopeGuard([self] {
    if (self) {
      self->mutableState().importing = false;
      self->mutableState().importProgress.reset();
      self->refresh();
    }
  });
  for (int i = 0; i < n; ++i) {
    savePendingImports(paths.mid(i));
    if (n >= 2) {
      hideMessage(window);
      if (QWidget* anchor = self ? static_cast<QWidget*>(self) : window.data())
        ui::showMessage(anchor, t->uploadingNofM(i + 1, n), {}, {}, kPositionMessageMs);
    }
    const auto onProgress = [self](qint64 sent, qint64 total) {
      if (!self || total <= 0) return;
      self->mutableState().importProgress = double(sent) / double(total);
      self->refresh();
    };
    // The length read from the file itself; none when its headers do not tell it.
    UploadFields fields;
    fields.durationSec = audioLengthWholeSec({paths[i]});
    try {
      lastId = co_await Api::instance().uploadMeeting(paths[i], onProgress, options.language, options.tier,
                                                      std::move(fields));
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
    if (self) {
      self->mutableState().importProgress.reset();
      self->refresh();
    }
  }
  cutShort.dismiss();
  savePendingImports({});
  if (self) {
    self->mutableState().importing = false;
    self->mutableState().importProgress.reset();
    self->refresh();
  }
  hideMessage(window);
  if (!self) co_return;
  co_await self->load(true);
  if (!self) co_return;

  if (n == 1) {
    if (failures == 0 && lastId) {
      if (Navigator* navigator = Navigator::of(self)) co_await openDetailScreen(navigator, *lastId);
    } else if (failures > 0) {
      // The service's own words when it answered (a file that is not audio, ...); else the
      // connection is what failed.
      ui::showMessage(self, answered ? *answered : t->importFailed());
    }
  } else if (failures == 0) {
    ui::showMessage(self, t->importedAll(n));
  } else {
    ui::showMessage(self, t->importPartial(n - failures, n, failures));
  }
  if (self && !self->state().sharedQueue.isEmpty()) spawn(drainSharedQueue(self));
}

QCoro::Task<> drainSharedQueue(HomeScreen* screen) {
  QPointer<HomeScreen> self = screen;
  while (self && !self->state().sharedQueue.isEmpty() && !self->state().importing) {
    const QStringList queued = std::exchange(self->mutableState().sharedQueue, {});
    co_await importPaths(self, queued);
  }
}

QCoro::Task<> onSharedFiles(HomeScreen* screen) {
  QPointer<HomeScreen> self = screen;
  const engine::MethodResponse answer = co_await invokeMethod("quorvanta/share", "takeShared");
  if (answer.kind != engine::MethodResponse::Kind::success || !self) co_return;
  const auto* list = std::get_if<engine::EncodableList>(&answer.result);
  const QStringList paths = list ? importableSharedPaths(*list) : QStringList{};
  if (paths.isEmpty()) co_return;
  self->mutableState().sharedQueue << paths;
  if (self->state().importing) co_return;  // imported when the running import ends
  closePagesAbove(self);
  co_await drainSharedQueue(self);
}

QCoro::Task<> resumePendingImports(HomeScreen* screen) {
  QPointer<HomeScreen> self = screen;
  const QStringList paths = takePendingImports();
  if (paths.isEmpty() || !self) co_return;
  ui::showMessage(self, l10n(self)->finishingUploads(int(paths.size())));
  self->mutableState().sharedQueue << paths;
  if (!self->state().importing) co_await drainSharedQueue(self);
}
