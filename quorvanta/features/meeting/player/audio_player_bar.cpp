/*
 * Plays one recording from a row that holds a button or loading ring, the position, a slider and
 * the length. The constructor builds the row and starts _init(), which loads the recording and
 * only then connects to the player's signals. From there control runs in a circle: the button and
 * slider send commands to the player, its signals update _state, and refresh() sets the widgets
 * from _state and _total(). During a drag _state.dragValue stands in for the player's position
 * until the release seeks.
 */
#include "features/meeting/player/audio_player_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/async.h"
#include "features/meeting/player/seek_slider.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kPlayerButtonSize = 46;  // the player's play button, and the loading ring's place in its stead
constexpr int kRingSizePlayer = 22;    // the player's loading ring
constexpr int kPlayerBarHeight = 56;   // the audio player

}  // namespace

namespace {
using std::chrono::milliseconds;

constexpr double kBarOpacity = 0.6;

// Rounds because a product can fall just short: 1.005 * 1000 is slightly under 1005 as a double,
// and cutting it would give 1004 ms.
milliseconds roundedMs(double seconds) { return milliseconds(std::llround(seconds * 1000.0)); }
}  // namespace

AudioPlayerBar::AudioPlayerBar(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
  _player = _options.playerFactory ? _options.playerFactory() : createMediaAudioPlayer();
  const auto l10n = AppLocalizations::of(this);
  setFixedHeight(kPlayerBarHeight);
  setAccessibleName(l10n->playRecordingTooltip());

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(m::forDirection({m::tightGap, m::none, m::itemGap, m::none}, layoutDirection()));
  row->setSpacing(m::tightGap);
  _button = new ui::IconButton(ui::Icon::Play, l10n->playRecordingTooltip());
  _button->setDiameter(kPlayerButtonSize);
  _button->setIconColor(ui::Theme::scheme().accent());
  _ring = new ui::ProgressRing;
  _ring->setDiameter(kRingSizePlayer);
  // The box is as large as the button, so the row keeps its layout when refresh() swaps the two.
  auto* ringBox = new QWidget;
  ringBox->setFixedSize(kPlayerButtonSize, kPlayerButtonSize);
  auto* ringLayout = new QHBoxLayout(ringBox);
  ringLayout->setContentsMargins(m::noMargins);
  ringLayout->addWidget(_ring, 0, Qt::AlignCenter);
  _ring->setAccessibleName(l10n->playRecordingTooltip());
  row->addWidget(_button);
  row->addWidget(ringBox);
  _ringBox = ringBox;

  _positionText = ui::label({}, ui::TextStyle::LabelSmall);
  ui::setTextColor(_positionText, ui::ColorRole::Outline);
  row->addWidget(_positionText);
  _slider = new SeekSlider;
  _slider->setAccessibleName(l10n->recordingPosition());
  // Read as the place in the whole: "1:15 of 1:40".
  _slider->setTimeText(
      [this](int ms) { return AppLocalizations::of(this)->timeOfTotal(_fmt(milliseconds(ms)), _fmt(_total())); });
  row->addWidget(_slider, 1);
  _totalText = ui::label({}, ui::TextStyle::LabelSmall);
  ui::setTextColor(_totalText, ui::ColorRole::Outline);
  row->addWidget(_totalText);

  connect(_button, &QAbstractButton::clicked, this, &AudioPlayerBar::_toggle);
  connect(_slider, &QSlider::valueChanged, this, &AudioPlayerBar::_sliderMoved);
  connect(_slider, &QSlider::sliderReleased, this, &AudioPlayerBar::_sliderReleased);
  refresh();
  // Comes last because _init() works on the widgets and the player set up above.
  spawn(_init());
}

// Members are destroyed before the QObject base drops its connections, so a signal sent while
// _player is torn down could otherwise reach a bar whose _state is already gone.
AudioPlayerBar::~AudioPlayerBar() {
  // The subscriptions go first, then the player.
  if (_player) _player->disconnect(this);
}

BoundTask<> AudioPlayerBar::_init() {
  bool loaded = true;
  try {
    co_await _player->load(_options.url);
  } catch (const AudioLoadError&) { loaded = false; }
  // On failure _state.loading stays true, which keeps the button hidden and makes seekTo() and
  // _toggle() do nothing. The callback may remove the bar, so no member is touched after it.
  if (!loaded) {
    ui::showMessage(this, AppLocalizations::of(this)->recordingNoLongerStored());
    if (_options.onUnavailable) _options.onUnavailable();
    co_return;
  }
  _state.loading = false;
  refresh();
  connect(_player.get(), &AudioPlayer::positionChanged, this, &AudioPlayerBar::_onPosition);
  connect(_player.get(), &AudioPlayer::stateChanged, this, &AudioPlayerBar::_onState);
  connect(_player.get(), &AudioPlayer::durationChanged, this, &AudioPlayerBar::refresh);
}

void AudioPlayerBar::_onPosition(milliseconds position) {
  _state.position = position;
  refresh();
  if (_options.onPosition) _options.onPosition(double(position.count()) / 1000.0);
}

void AudioPlayerBar::_onState(bool playing, bool completed) {
  // The end of the recording counts as not playing, whatever the first flag says.
  _state.playing = playing && !completed;
  refresh();
  if (completed) {
    // Back to the start instead of staying at the end.
    _player->pause();
    spawn(_player->seek(milliseconds(0)));
  }
}

void AudioPlayerBar::seekTo(double seconds) {
  if (_state.loading) return;
  spawn(_seekAndPlay(roundedMs(seconds)));
}

BoundTask<> AudioPlayerBar::_seekAndPlay(milliseconds position) {
  // Playback starts only after the seek has finished, so nothing is heard from the old position.
  co_await _player->seek(position);
  _player->play();
}

// Leaves _state.playing alone: the icon changes when the player reports its new state to
// _onState().
void AudioPlayerBar::_toggle() {
  if (_state.loading) return;
  if (_state.playing)
    _player->pause();
  else
    _player->play();
}

// Hears only the user's changes, since refresh() blocks the slider's signals while it sets the
// value itself.
void AudioPlayerBar::_sliderMoved(int value) {
  const double seconds = value / 1000.0;
  if (_slider->isSliderDown()) {
    // The position text follows the thumb; the seek waits for the release.
    _state.dragValue = seconds;
    refresh();
    return;
  }
  // A step by keyboard or a click on the track.
  if (!_state.loading) spawn(_player->seek(roundedMs(seconds)));
}

void AudioPlayerBar::_sliderReleased() {
  // Without a drag value the thumb was pressed but not moved; a click on the track has already
  // sought through _sliderMoved().
  if (!_state.dragValue) return;
  const double seconds = *_state.dragValue;
  _state.dragValue.reset();
  if (!_state.loading) spawn(_player->seek(roundedMs(seconds)));
  refresh();
}

// The meeting's length wins over the player's; zero or less counts as not given. A result of zero
// makes refresh() disable the slider.
milliseconds AudioPlayerBar::_total() const {
  if (_options.durationSec && *_options.durationSec > 0) return roundedMs(*_options.durationSec);
  return _player->duration().value_or(milliseconds(0));
}

QString AudioPlayerBar::_fmt(milliseconds duration) {
  // Whole seconds, cut, and never negative. 4,521,000 ms is 4521 s: 1 hour, 75 % 60 = 15 minutes
  // and 21 seconds, so "1:15:21".
  const qint64 s = std::max<qint64>(0, duration.count() / 1000);
  const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  if (s < 3600) return QStringLiteral("%1:%2").arg(s / 60).arg(two(s % 60));
  return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two(s / 60 % 60)).arg(two(s % 60));
}

void AudioPlayerBar::refresh() {
  const auto l10n = AppLocalizations::of(this);
  const milliseconds total = _total();
  double p = _state.dragValue ? *_state.dragValue : double(_state.position.count()) / 1000.0;
  const double totalSec = double(total.count()) / 1000.0;
  // Keeps a position past the end within the length; with no known length it is shown as 0.
  p = totalSec > 0 ? std::clamp(p, 0.0, totalSec) : 0.0;

  _button->setVisible(!_state.loading);
  _ringBox->setVisible(_state.loading);
  _button->setEnabled(!_state.loading);
  _button->setIcon(_state.playing ? ui::Icon::Pause : ui::Icon::Play);
  const QString tip = _state.playing ? l10n->pauseTooltip() : l10n->playRecordingTooltip();
  // The position refreshes the bar many times a second while playing: a name set again is
  // announced again, so it is set only when it changes.
  if (_button->toolTip() != tip) _button->setToolTip(tip);
  if (_button->accessibleName() != tip) _button->setAccessibleName(tip);

  // Rounded to the nearest second first, as _fmt() cuts: 75.6 s reads "1:16".
  _positionText->setText(_fmt(roundedMs(std::round(p))));
  _totalText->setText(_fmt(total));

  // Without this, setRange() and setValue() would emit valueChanged, and _sliderMoved() would
  // answer each playback update with a seek.
  const QSignalBlocker block(_slider);
  if (total.count() > 0) {
    // The slider counts in int milliseconds, so a longer total is capped at INT_MAX.
    _slider->setRange(0, int(std::min<qint64>(total.count(), INT_MAX)));
    // A held thumb is left where the user has it while playback moves on.
    if (!_slider->isSliderDown()) _slider->setValue(int(std::llround(p * 1000.0)));
  } else {
    _slider->setRange(0, 1);
    _slider->setValue(0);
  }
  _slider->setEnabled(!_state.loading && total.count() > 0);
}

void AudioPlayerBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ui::Scheme& scheme = ui::Theme::scheme();
  QColor base = scheme.surfaceContainerHighest();
  if (!base.isValid()) base = scheme.surface();
  painter.fillRect(rect(), ui::withAlpha(base, kBarOpacity));
}
