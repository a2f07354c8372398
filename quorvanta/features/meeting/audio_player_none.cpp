// The recordings' player where Qt Multimedia is not available: every recording fails to load, so
// the recording's bar shows that it cannot be played while the rest of the screen works.
#include "features/meeting/audio_player.h"

namespace {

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

}  // namespace

std::unique_ptr<AudioPlayer> createMediaAudioPlayer() { return std::make_unique<UnavailableAudioPlayer>(); }
