#include "features/meeting/audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>

#include "core/async.h"

namespace {

// How long a load may take before it counts as failed.
constexpr std::chrono::seconds kLoadLimit{30};

class MediaAudioPlayer : public AudioPlayer {
 public:
  MediaAudioPlayer() : _player(new QMediaPlayer(this)) {
    _attachOutput();
    // The limit of a load is the player's own timer: it ends with the player (a single-shot
    // timer of the event loop would live on, holding the load, for the whole limit).
    _loadLimit.setSingleShot(true);
    _loadLimit.setInterval(kLoadLimit);
    connect(&_loadLimit, &QTimer::timeout, this, [this] {
      if (_loading) _loading->complete(false);
    });
    connect(_player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { emit positionChanged(std::chrono::milliseconds(ms)); });
    connect(_player, &QMediaPlayer::durationChanged, this, [this] { emit durationChanged(); });
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this] { _emitState(); });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia) _emitState();
      _settleLoad(status);
    });
    // The error's text may quote the address (and its token): it is neither kept nor logged.
    connect(_player, &QMediaPlayer::errorOccurred, this, [this] {
      if (_loading) _loading->complete(false);
    });
  }

  ~MediaAudioPlayer() override {
    // A load still running ends as failed; its caller finds the player gone.
    if (_loading) _loading->complete(false);
  }

  QCoro::Task<> load(QUrl url) override {
    QPointer self = this;
    Completer<bool> loaded;
    _loading = loaded;
    _loadLimit.start();
    _player->setSource(url);
    const bool ok = co_await loaded;
    if (!self) throw AudioLoadError();
    _loadLimit.stop();
    _loading.reset();
    if (!ok) {
      _player->setSource(QUrl());
      throw AudioLoadError();
    }
  }

  void play() override {
    _attachOutput();
    _player->play();
  }
  void pause() override { _player->pause(); }

  QCoro::Task<> seek(std::chrono::milliseconds position) override {
    _player->setPosition(position.count());
    co_return;
  }

  std::optional<std::chrono::milliseconds> duration() const override {
    const qint64 ms = _player->duration();
    if (ms <= 0) return std::nullopt;
    return std::chrono::milliseconds(ms);
  }

 private:
  // Sound goes to the system's output when there is one. Without any (a computer without a sound
  // device or sound server) the player runs silently: Qt's FFmpeg backend crashes when it is given
  // an output that cannot be opened.
  void _attachOutput() {
    if (_output || QMediaDevices::audioOutputs().isEmpty()) return;
    _output = new QAudioOutput(this);
    _player->setAudioOutput(_output);
  }

  void _emitState() {
    const bool completed = _player->mediaStatus() == QMediaPlayer::EndOfMedia;
    emit stateChanged(_player->playbackState() == QMediaPlayer::PlayingState, completed);
  }

  void _settleLoad(QMediaPlayer::MediaStatus status) {
    if (!_loading) return;
    switch (status) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferingMedia:
      case QMediaPlayer::BufferedMedia: _loading->complete(true); break;
      case QMediaPlayer::InvalidMedia: _loading->complete(false); break;
      default: break;
    }
  }

  QMediaPlayer* _player;
  QAudioOutput* _output = nullptr;
  std::optional<Completer<bool>> _loading;
  QTimer _loadLimit;
};

}  // namespace

std::unique_ptr<AudioPlayer> createMediaAudioPlayer() {
#ifndef Q_OS_WIN
  // On Linux Qt's FFmpeg media backend streams over HTTP with range requests and needs no
  // further packages; the GStreamer one would need its plugin sets installed. On Windows the one
  // backend shipped is Media Foundation's, which Qt takes by itself: naming a backend that is not
  // there makes Qt end the program at the first player. A choice made in the environment stays.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#endif
  return std::make_unique<MediaAudioPlayer>();
}
