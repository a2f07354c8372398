#pragma once
// What the recording's bar needs of an audio player, and the player that streams a recording from
// the service. The bar takes its player from a factory, so tests can hand it a scripted one.

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

// A player that streams one address. Positions and states are signals; a connection to them is
// the subscription, cut when the subscriber or the player goes away.
class AudioPlayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~AudioPlayer() override = default;

  // Loads `url`; throws AudioLoadError when it cannot be played. The error never carries the
  // address, which may hold a token.
  virtual QCoro::Task<> load(QUrl url) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Seeks to `position`; completes when the player has taken it.
  virtual QCoro::Task<> seek(std::chrono::milliseconds position) = 0;
  // The length, once the player knows it.
  virtual std::optional<std::chrono::milliseconds> duration() const = 0;

 signals:
  void positionChanged(std::chrono::milliseconds position);
  // Playing, and whether playback has reached the end.
  void stateChanged(bool playing, bool completed);
  void durationChanged();
};

class AudioLoadError : public std::runtime_error {
 public:
  AudioLoadError() : std::runtime_error("the recording could not be loaded") {}
};

using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

// The player of this platform: Qt Multimedia, streaming over HTTP (seeks are range requests).
std::unique_ptr<AudioPlayer> createMediaAudioPlayer();
