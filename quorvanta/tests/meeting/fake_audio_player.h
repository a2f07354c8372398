#pragma once
// A scripted audio player: the test decides when and how the load ends, and sees every command.

#include "core/async.h"
#include "features/meeting/player/audio_player.h"

#include <QStringList>

class FakeAudioPlayer : public AudioPlayer {
 public:
  // What the player was asked, in order: "load", "play", "pause", "seek <ms>".
  QStringList calls;
  ~FakeAudioPlayer() override { _loaded.complete(false); }
  std::optional<std::chrono::milliseconds> knownDuration;

  // Ends the pending load.
  void finishLoad(bool ok) { _loaded.complete(ok); }

  // Plays the part of the engine.
  void report(std::chrono::milliseconds position) { emit positionChanged(position); }
  void reportState(bool playing, bool completed) { emit stateChanged(playing, completed); }

  QCoro::Task<> load(QUrl) override {
    calls << QStringLiteral("load");
    const bool ok = co_await _loaded;
    if (!ok) throw AudioLoadError();
  }
  void play() override { calls << QStringLiteral("play"); }
  void pause() override { calls << QStringLiteral("pause"); }
  QCoro::Task<> seek(std::chrono::milliseconds position) override {
    calls << QStringLiteral("seek %1").arg(position.count());
    emit positionChanged(position);
    co_return;
  }
  std::optional<std::chrono::milliseconds> duration() const override { return knownDuration; }

 private:
  Completer<bool> _loaded;
};
