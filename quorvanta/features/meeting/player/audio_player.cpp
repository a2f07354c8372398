#include "features/meeting/player/audio_player.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "core/async.h"
#include "core/bound_task.h"
#include "features/meeting/player/audio_player_backend.h"

namespace {

// How long a load may take before it counts as failed.
constexpr std::chrono::seconds kLoadLimit{30};

class MediaAudioPlayer : public AudioPlayer {
 public:
  explicit MediaAudioPlayer(CreateAudioPlayerBackend create) {
    // The limit of a load is the player's own timer: it ends with the player (a single-shot
    // timer of the event loop would live on, holding the load, for the whole limit).
    _loadLimit.setSingleShot(true);
    _loadLimit.setInterval(kLoadLimit);
    connect(&_loadLimit, &QTimer::timeout, this, [this] {
      if (_loading) _loading->complete(false);
    });
    AudioPlayerBackend::Events events;
    events.positionChanged = [this](qint64 ms) { emit positionChanged(std::chrono::milliseconds(ms)); };
    events.durationChanged = [this] { emit durationChanged(); };
    events.playbackChanged = [this] { _emitState(); };
    events.statusChanged = [this](AudioPlayerBackend::Status status) {
      if (status == AudioPlayerBackend::Status::Ended) _emitState();
      _settleLoad(status);
    };
    events.failed = [this] {
      if (_loading) _loading->complete(false);
    };
    _backend.reset(create(std::move(events)));
  }

  ~MediaAudioPlayer() override {
    // The backend reports nothing more; a load still running wakes and ends with the player.
    _backend.reset();
    if (_loading) _loading->complete(false);
  }

  QCoro::Task<> load(QUrl url) override { return _load(std::move(url)); }

  void play() override { _backend->play(); }
  void pause() override { _backend->pause(); }

  QCoro::Task<> seek(std::chrono::milliseconds position) override {
    _backend->setPosition(position.count());
    co_return;
  }

  std::optional<std::chrono::milliseconds> duration() const override {
    const qint64 ms = _backend->duration();
    if (ms <= 0) return std::nullopt;
    return std::chrono::milliseconds(ms);
  }

 private:
  // Bound to the player: once it has gone, nothing after the wait runs.
  BoundTask<> _load(QUrl url) {
    Completer<bool> loaded;
    _loading = loaded;
    _loadLimit.start();
    _backend->setSource(url);
    const bool ok = co_await loaded;
    _loadLimit.stop();
    _loading.reset();
    if (!ok) {
      _backend->setSource(QUrl());
      throw AudioLoadError();
    }
  }

  void _emitState() { emit stateChanged(_backend->playing(), _backend->ended()); }

  void _settleLoad(AudioPlayerBackend::Status status) {
    if (!_loading) return;
    if (status == AudioPlayerBackend::Status::Loaded) _loading->complete(true);
    if (status == AudioPlayerBackend::Status::Invalid) _loading->complete(false);
  }

  std::unique_ptr<AudioPlayerBackend> _backend;
  std::optional<Completer<bool>> _loading;
  QTimer _loadLimit;
};

// The player where the player's module cannot be loaded (or was not built, where Qt Multimedia is
// missing): every recording fails to load, so the recording's bar shows that it cannot be played
// while the rest of the screen works.
class UnavailableAudioPlayer : public AudioPlayer {
 public:
  QCoro::Task<> load(QUrl) override {
    throw AudioLoadError();
    co_return;
  }
  void play() override {}
  void pause() override {}
  QCoro::Task<> seek(std::chrono::milliseconds) override { co_return; }
  std::optional<std::chrono::milliseconds> duration() const override { return std::nullopt; }
};

// The player's module, loaded once, from data/ beside the program (where the application library
// lies too) or beside the program itself.
CreateAudioPlayerBackend backendFactory() {
  static const CreateAudioPlayerBackend create = []() -> CreateAudioPlayerBackend {
    const QString folder = QCoreApplication::applicationDirPath();
    QStringList errors;
    for (const QString& path :
         {folder + QStringLiteral("/data/quorvanta_player"), folder + QStringLiteral("/quorvanta_player")}) {
      QLibrary module(path);
      if (auto found = reinterpret_cast<CreateAudioPlayerBackend>(module.resolve(kCreateAudioPlayerBackend)))
        return found;  // the module stays loaded for the life of the process
      errors << module.errorString();
    }
    std::fprintf(stderr, "Quorvanta: the recordings' player is not available (%s).\n",
                 qPrintable(errors.join(QStringLiteral("; "))));
    return nullptr;
  }();
  return create;
}

}  // namespace

std::unique_ptr<AudioPlayer> createMediaAudioPlayer() {
#ifndef Q_OS_WIN
  // On Linux Qt's FFmpeg media backend streams over HTTP with range requests and needs no
  // further packages; the GStreamer one would need its plugin sets installed. On Windows the one
  // backend shipped is Media Foundation's, which Qt takes by itself: naming a backend that is not
  // there makes Qt end the program at the first player. A choice made in the environment stays.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#endif
  if (const CreateAudioPlayerBackend create = backendFactory()) return std::make_unique<MediaAudioPlayer>(create);
  return std::make_unique<UnavailableAudioPlayer>();
}
