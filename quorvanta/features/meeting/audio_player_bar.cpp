#include "features/meeting/audio_player_bar.h"

// Placeholder until the player is built: an empty bar that never plays.
AudioPlayerBar::AudioPlayerBar(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
  hide();
}

AudioPlayerBar::~AudioPlayerBar() = default;

void AudioPlayerBar::seekTo(double) {}
