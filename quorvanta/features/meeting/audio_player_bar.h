#pragma once
// The bar that plays a meeting's recording under the meeting view.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AudioPlayerBar : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QUrl url;                           // carries the token: never shown or logged
    std::optional<double> durationSec;  // the meeting's "duration_sec"
    std::function<void(double seconds)> onPosition;
    std::function<void()> onUnavailable;  // the recording cannot be loaded
  };
  explicit AudioPlayerBar(Options options, QWidget* parent = nullptr);
  ~AudioPlayerBar() override;

  // Seeks to `seconds` and plays; ignored while loading.
  void seekTo(double seconds);

 private:
  Options _options;
};
