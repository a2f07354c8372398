#pragma once
// The bar that plays a meeting's recording under the meeting view: play or pause, the position, a
// seek slider and the length. It streams the recording from the service; when the recording
// cannot be loaded it says so once and asks the screen to remove it.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "features/meeting/player/audio_player.h"

class QLabel;
class SeekSlider;
namespace ui {
class IconButton;
class ProgressRing;
}  // namespace ui

class AudioPlayerBar : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QUrl url;                           // carries the token: never shown or logged
    std::optional<double> durationSec;  // the meeting's "duration_sec"
    std::function<void(double seconds)> onPosition;
    std::function<void()> onUnavailable;  // the recording cannot be loaded
    AudioPlayerFactory playerFactory;     // none: the platform's player
  };
  explicit AudioPlayerBar(Options options, QWidget* parent = nullptr);
  ~AudioPlayerBar() override;

  // Seeks to `seconds` and plays; ignored while loading.
  void seekTo(double seconds);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  friend class AudioPlayerBarTestPeer;

  struct State {
    std::chrono::milliseconds position{0};
    bool playing = false;
    bool loading = true;
    std::optional<double> dragValue;  // seconds, while the thumb is dragged
  };

 private:
  // "m:ss" under an hour, "h:mm:ss" from an hour on, of the whole seconds.
  static QString _fmt(std::chrono::milliseconds duration);
  // The length shown: the meeting's when given, else the player's, else zero.
  std::chrono::milliseconds _total() const;
  BoundTask<> _init();
  BoundTask<> _seekAndPlay(std::chrono::milliseconds position);
  void _onPosition(std::chrono::milliseconds position);
  void _onState(bool playing, bool completed);
  void _toggle();
  void _sliderMoved(int value);
  void _sliderReleased();
  void refresh();

  Options _options;
  std::unique_ptr<AudioPlayer> _player;
  State _state;

  ui::IconButton* _button = nullptr;
  ui::ProgressRing* _ring = nullptr;
  QLabel* _positionText = nullptr;
  SeekSlider* _slider = nullptr;
  QLabel* _totalText = nullptr;
  QWidget* _ringBox = nullptr;
};
