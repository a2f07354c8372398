// The recordings' player on Qt Multimedia: the module quorvanta_player, loaded on first use.
#include "features/meeting/player/audio_player_backend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

#include <memory>

namespace {

class MediaBackend : public AudioPlayerBackend {
 public:
  explicit MediaBackend(Events events) : _events(std::move(events)) {
    attachOutput();
    QObject::connect(&_player, &QMediaPlayer::positionChanged, &_reports,
                     [this](qint64 ms) { _events.positionChanged(ms); });
    QObject::connect(&_player, &QMediaPlayer::durationChanged, &_reports, [this] { _events.durationChanged(); });
    QObject::connect(&_player, &QMediaPlayer::playbackStateChanged, &_reports, [this] { _events.playbackChanged(); });
    QObject::connect(&_player, &QMediaPlayer::mediaStatusChanged, &_reports,
                     [this](QMediaPlayer::MediaStatus status) { _events.statusChanged(statusOf(status)); });
    QObject::connect(&_player, &QMediaPlayer::errorOccurred, &_reports, [this] { _events.failed(); });
  }

  void setSource(const QUrl& url) override { _player.setSource(url); }
  void play() override {
    attachOutput();
    _player.play();
  }
  void pause() override { _player.pause(); }
  void setPosition(qint64 ms) override { _player.setPosition(ms); }
  qint64 duration() const override { return _player.duration(); }
  bool playing() const override { return _player.playbackState() == QMediaPlayer::PlayingState; }
  bool ended() const override { return _player.mediaStatus() == QMediaPlayer::EndOfMedia; }

 private:
  static Status statusOf(QMediaPlayer::MediaStatus status) {
    switch (status) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferingMedia:
      case QMediaPlayer::BufferedMedia: return Status::Loaded;
      case QMediaPlayer::InvalidMedia: return Status::Invalid;
      case QMediaPlayer::EndOfMedia: return Status::Ended;
      default: return Status::Other;
    }
  }

  // Sound goes to the system's output when there is one. Without any (a computer without a sound
  // device or sound server) the player runs silently: Qt's FFmpeg backend crashes when it is given
  // an output that cannot be opened.
  void attachOutput() {
    if (_output || QMediaDevices::audioOutputs().isEmpty()) return;
    _output = std::make_unique<QAudioOutput>();
    _player.setAudioOutput(_output.get());
  }

  Events _events;
  // Destroyed in reverse: the reports end first, then the player, then the output it used.
  std::unique_ptr<QAudioOutput> _output;
  QMediaPlayer _player;
  QObject _reports;
};

}  // namespace

extern "C" Q_DECL_EXPORT AudioPlayerBackend* quorvanta_create_audio_player_backend(AudioPlayerBackend::Events events) {
  return new MediaBackend(std::move(events));
}
