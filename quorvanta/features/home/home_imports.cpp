/*
 * Collects audio and video paths from the picker, the share channel and the pending list, and
 * uploads them as batches. The sources end in _importPaths(), which asks the options once, has
 * _send() upload the files in turn, reloads the list and reports the result. Shared and left-over
 * files go through _queued first; while _importing is set they wait there, and the end of the
 * running import starts _drainQueue(). _send() is static and holds its object weakly, so the
 * uploads and the pending list go on without the screen.
 */
#include "features/home/home_imports.h"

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

// The window may be gone by the time an upload ends, so null is accepted and does nothing.
void hideMessage(QWidget* window) {
  if (!window) return;
  if (ui::MessageBar* bar = ui::MessageBar::current(window)) bar->dismiss();
}

}  // namespace

QCoro::Task<QStringList> chooseAudioFiles(QWidget* anchor, QStringList extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  // The patterns are joined by blanks inside brackets after the title: "m4a" and "mp3" give "title
  // (*.m4a *.mp3)".
  const QString filter =
      l10n(anchor)->importARecording() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
  co_return co_await ui::chooseFilesToOpen(anchor, l10n(anchor)->importARecording(), filter, /*multiple=*/true);
}

QStringList importableExtensions() {
  // Entries are in lower case and without the dot: chooseAudioFiles() puts "*." in front, and
  // importableSharedPaths() lower-cases a path's ending before it looks here.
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
    // "/a/Talk.MP3" gives "mp3" and is kept. "/a.b/talk" gives "b/talk", which matches nothing,
    // and a path without a dot is left out by the test for -1.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && extensions.contains(path.mid(dot + 1).toLower())) paths << path;
  }
  return paths;
}

HomeImports::HomeImports(QWidget* screen, Services services)
    : QObject(screen), _screen(screen), _services(std::move(services)) {}

void HomeImports::_setImporting(bool importing) {
  _importing = importing;
  // Cleared at the start and at the end, so a new import does not show the share of the one
  // before.
  _progress.reset();
  emit changed();
}

void HomeImports::_setProgress(std::optional<double> progress) {
  _progress = progress;
  emit changed();
}

QCoro::Task<> HomeImports::importFiles() { return _importFiles(); }
QCoro::Task<> HomeImports::importPaths(QStringList paths) { return _importPaths(std::move(paths)); }
QCoro::Task<> HomeImports::drainQueue() { return _drainQueue(); }
QCoro::Task<> HomeImports::takeSharedFiles() { return _takeSharedFiles(); }
QCoro::Task<> HomeImports::resumePending() { return _resumePending(); }

BoundTask<> HomeImports::_importFiles() {
  QStringList picked;
  try {
    picked = co_await _services.pickFiles(_screen, importableExtensions());
  } catch (const std::runtime_error&) {
    ui::showMessage(_screen, l10n(_screen)->couldNotOpenFilePicker());
    co_return;
  }
  // An empty path would be counted in the totals and handed to the upload like a file.
  picked.removeAll(QString());
  if (!picked.isEmpty()) co_await _importPaths(picked);
}

BoundTask<> HomeImports::_importPaths(QStringList paths) {
  const auto t = l10n(_screen);
  Api& api = *AppContext::of(_screen).api;
  try {
    co_await api.session().init();
  } catch (const ApiError&) {
    // The upload says what is wrong.
  } catch (const CredentialStoreError&) {}
  const ProcessingOptions options = co_await askProcessingOptions(_screen);
  // Counted before the list is moved into _send(); the messages below need the number.
  const int n = int(paths.size());
  const Sent sent = co_await _send(this, api, std::move(paths), options);
  co_await _services.reload();

  // A single file leads to its meeting or to its own error. Several give only counts: 5 files with
  // 2 failures show importPartial(3, 5, 2).
  if (n == 1) {
    if (sent.failures == 0 && sent.lastId) {
      if (Navigator* navigator = Navigator::of(_screen))
        co_await Routes::of(_screen).openMeeting(navigator, *sent.lastId, std::nullopt);
    } else if (sent.failures > 0) {
      // The service's own words when it answered (a file that is not audio, ...); else the
      // connection is what failed.
      ui::showMessage(_screen, sent.answered ? *sent.answered : t->importFailed());
    }
  } else if (sent.failures == 0) {
    ui::showMessage(_screen, t->importedAll(n));
  } else {
    ui::showMessage(_screen, t->importPartial(n - sent.failures, n, sent.failures));
  }
  // Files that arrived during the import are still in the queue. Their import is spawned, not
  // awaited, so this one can end.
  if (!_queued.isEmpty()) spawn(_drainQueue());
}

QCoro::Task<HomeImports::Sent> HomeImports::_send(QPointer<HomeImports> self, Api& api, QStringList paths,
                                                  ProcessingOptions options) {
  // The window is taken now: "file i of n" shows at its foot once the screen has gone.
  const QPointer<QWidget> window = self->_screen->window();
  const auto t = l10n(self->_screen);
  self->_setImporting(true);
  // The import ends here however it ends; the pending list stays only when it was cut short.
  auto cutShort = qScopeGuard([self] {
    if (self) self->_setImporting(false);
  });
  const int n = int(paths.size());
  Sent sent;
  for (int i = 0; i < n; ++i) {
    // The current file stays in the list while it uploads: with a, b, c and i = 1 the list is b,
    // c. If the program ends now, b is sent again from its beginning.
    savePendingImports(paths.mid(i));
    if (n >= 2) {
      hideMessage(window);
      // The screen comes first, then the window that outlives it; with both gone the upload goes
      // on without a message.
      if (QWidget* anchor = self ? self->_screen.data() : window.data())
        ui::showMessage(anchor, t->uploadingNofM(i + 1, n), {}, {}, kPositionMessageMs);
    }
    const auto onProgress = [self](qint64 bytes, qint64 total) {
      // Without a known total there is no share to show, and the division is avoided. 3 of 12
      // bytes give 0.25.
      if (!self || total <= 0) return;
      self->_setProgress(double(bytes) / double(total));
    };
    // The length read from the file itself; none when its headers do not tell it.
    UploadFields fields;
    fields.durationSec = audioLengthWholeSec({paths[i]});
    try {
      sent.lastId =
          co_await api.upload().uploadMeeting(paths[i], onProgress, options.language, options.tier, std::move(fields));
      // A success wipes the text of an earlier refusal, so lastId and answered both speak of the
      // last file tried.
      sent.answered.reset();
    } catch (const ApiException& e) {
      // A failure is counted and the loop goes on to the next file. An exception of a type not
      // caught here leaves the loop: the guard clears the importing flag and the pending list
      // still starts with this file.
      ++sent.failures;
      sent.lastId.reset();
      // A network failure carries no answer from the service, so the text stays empty and
      // _importPaths() shows its general one.
      sent.answered = e.kind != ErrorKind::network ? std::optional<QString>(errorText(e)) : std::nullopt;
    } catch (const FileError&) {
      ++sent.failures;
      sent.lastId.reset();
      sent.answered.reset();
    } catch (const JsonTypeError&) {
      ++sent.failures;
      sent.lastId.reset();
      sent.answered.reset();
    }
    // The file is done with: a start after this point does not send it again.
    savePendingImports(paths.mid(i + 1));
    if (self) self->_setProgress(std::nullopt);
  }
  // From here the normal end does the guard's work itself, and only after the pending list is
  // emptied, so listeners hear of the end when nothing is left to resume.
  cutShort.dismiss();
  savePendingImports({});
  if (self) self->_setImporting(false);
  hideMessage(window);
  co_return sent;
}

BoundTask<> HomeImports::_drainQueue() {
  while (!_queued.isEmpty() && !_importing) {
    // The queue is emptied before the wait, so files that arrive during this import form the next
    // batch and none is taken twice.
    const QStringList queued = std::exchange(_queued, {});
    emit changed();
    co_await _importPaths(queued);
  }
}

BoundTask<> HomeImports::_takeSharedFiles() {
  const engine::MethodResponse answer = co_await invokeMethod("quorvanta/share", "takeShared");
  if (answer.kind != engine::MethodResponse::Kind::success) co_return;
  const auto* list = std::get_if<engine::EncodableList>(&answer.result);
  // An answer that is not a list counts as no files.
  const QStringList paths = list ? importableSharedPaths(*list) : QStringList{};
  if (paths.isEmpty()) co_return;
  _queued << paths;
  emit changed();
  if (_importing) co_return;  // imported when the running import ends
  // Reached only when no upload is running; otherwise the pages above stay open and the files just
  // wait.
  _services.closePagesAbove();
  co_await _drainQueue();
}

BoundTask<> HomeImports::_resumePending() {
  const QStringList paths = takePendingImports();
  if (paths.isEmpty()) co_return;
  ui::showMessage(_screen, l10n(_screen)->finishingUploads(int(paths.size())));
  // The left-over files join the same queue as shared ones, so with an import already running they
  // are sent after it.
  _queued << paths;
  emit changed();
  if (!_importing) co_await _drainQueue();
}
