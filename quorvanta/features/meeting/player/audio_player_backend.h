#pragma once
// What the recordings' player uses of Qt Multimedia. It lives in a module of its own
// (quorvanta_player), which the application loads when the first recording's player is made: the
// program's start loads neither Qt Multimedia nor the sound libraries behind it.

#include <QUrl>
#include <QtGlobal>

#include <functional>

class AudioPlayerBackend {
 public:
  enum class Status { Other, Loaded, Invalid, Ended };

  // What the backend reports, on the thread that made it.
  struct Events {
    std::function<void(qint64 ms)> positionChanged;
    std::function<void()> durationChanged;
    std::function<void()> playbackChanged;  // started or stopped playing
    std::function<void(Status)> statusChanged;
    std::function<void()> failed;  // its error text is not passed on: it may quote the address
  };

  virtual ~AudioPlayerBackend() = default;

  virtual void setSource(const QUrl& url) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void setPosition(qint64 ms) = 0;
  // In milliseconds; 0 while unknown.
  virtual qint64 duration() const = 0;
  virtual bool playing() const = 0;
  virtual bool ended() const = 0;
};

// The module's one export: a new backend that reports through `events`; the caller owns it and
// hears nothing from it once it has deleted it.
using CreateAudioPlayerBackend = AudioPlayerBackend* (*)(AudioPlayerBackend::Events events);
inline constexpr char kCreateAudioPlayerBackend[] = "quorvanta_create_audio_player_backend";
