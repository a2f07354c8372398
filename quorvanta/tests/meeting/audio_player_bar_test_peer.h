#pragma once
// The tests' way into the recording's bar: its player, what it shows and the time texts it
// writes.

#include <QLabel>

#include "features/meeting/player/audio_player_bar.h"
#include "features/meeting/player/seek_slider.h"
#include "ui/buttons.h"

class AudioPlayerBarTestPeer {
 public:
  static AudioPlayer* player(const AudioPlayerBar* bar) { return bar->_player.get(); }
  static bool loading(const AudioPlayerBar* bar) { return bar->_state.loading; }
  static bool playing(const AudioPlayerBar* bar) { return bar->_state.playing; }
  static QSlider* slider(const AudioPlayerBar* bar) { return bar->_slider; }
  static QLabel* positionLabel(const AudioPlayerBar* bar) { return bar->_positionText; }
  static QLabel* totalLabel(const AudioPlayerBar* bar) { return bar->_totalText; }
  static ui::IconButton* button(const AudioPlayerBar* bar) { return bar->_button; }

  static QString fmt(std::chrono::milliseconds duration) { return AudioPlayerBar::_fmt(duration); }
};
