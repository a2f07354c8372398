#pragma once
// Buttons of the kit: filled, tonal, outlined, text and floating buttons with an optional icon
// and a busy state, and round icon buttons.
//
// Usage:
//   auto* send = new ui::Button(tr("Email me a code"), ui::Button::Variant::Filled);
//   connect(send, &ui::Button::clicked, this, [this] { _sendCode(); });
//   send->setBusy(true);       // disabled, a small ring in place of the label; size kept
//   send->setBusy(false);      // enabled again (unless the screen disabled it meanwhile)
//   auto* google = new ui::Button(tr("Continue with Google"), ui::Button::Variant::Outlined);
//   google->setIcon(QIcon(":/assets/google_g.png"));   // an image icon, shown as is …
//   auto* mark = new ui::Button(tr("Mark"), ui::Button::Variant::Outlined);
//   mark->setIcon(ui::Icon::Star);                      // … or a kit icon, tinted like the text
//   mark->setColors(QColor(), ui::Theme::scheme().accent());   // custom background/foreground
//   auto* more = new ui::IconButton(ui::Icon::MoreVert, tr("More"));   // tooltip = accessible name
//   auto* wide = new ui::Button(tr("Start"), kWide);  // a style of its own, made from a kit's:
//   // constexpr ui::ButtonStyle kWide = ui::derived(ui::st::filledButton, [](ui::ButtonStyle& s) { s.padding = 32; });
//   auto* localOnly = new ui::Switch;                   // an on/off switch (checkable)
//   localOnly->setChecked(state.localOnly);             // from the state: no clicked()
//   connect(localOnly, &ui::Switch::clicked, this, [this](bool on) { _setLocalOnly(on); });
//
// Texts are shown as plain text. Buttons are QAbstractButtons: clicked(), setEnabled(), shortcuts.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <optional>

#include "ui/icons.h"
#include "ui/theme.h"

class QVariantAnimation;

namespace ui {

// A colour a style paints with: a role of the theme's scheme, so that it follows light and dark;
// none is no fill (or no outline).
using StyleColor = std::optional<ColorRole>;

// A button's colours: its fill, its label and icon, its outline.
struct ButtonColors {
  StyleColor background;
  ColorRole foreground;
  StyleColor border;
};

// A button's look, read by both its size hint and its painting.
struct ButtonStyle {
  int minHeight;  // the button's height, unless its label's line needs more...
  int labelRoom;  // ...which is the line's height and this much
  int padding;    // the label from the button's ends
  int minWidth;
  int iconSize;        // a leading icon...
  int iconGap;         // ...and the room between it and the label
  int iconTrim;        // the padding given up beside an icon
  qreal radius;        // the corners; -1: round ends
  int busyRing;        // the ring shown while busy...
  qreal busyStroke;    // ...and its line
  TextStyle textSize;  // the label's size (in the label style's face)
  bool shadow;         // a soft shadow under it, as a floating button has
  ButtonColors colors;
  StateLayers states = st::states;
};

// A round icon button: its diameter, the share of it its icon takes, and its colours.
struct IconButtonStyle {
  int diameter;
  qreal iconShare;
  StyleColor background;
  ColorRole foreground;
  ColorRole checkedForeground;  // a checked button's icon
  StateLayers states = st::states;
};

// An on/off switch: its track, its thumb off and on, the thumb's centre from the track's end,
// the halo under the pointer and the check mark on the thumb; then their colours (the track's
// outline when on is the track's own), and those a disabled switch keeps of its own.
struct SwitchStyle {
  int width;
  int height;
  qreal border;
  qreal thumbOff;
  qreal thumbOn;
  qreal thumbInset;
  qreal haloRadius;
  qreal checkSize;
  ColorRole trackOff;
  ColorRole trackOn;
  ColorRole outlineOff;
  ColorRole thumbOffColor;
  ColorRole thumbOnColor;
  ColorRole check;
  ColorRole haloOff;  // on, the halo takes the track's colour
  ColorRole disabledTrackOff;
  ColorRole disabledThumbOn;
  StateLayers states = st::states;
};

namespace st {
// Buttons: the filled one is the base the others are made from.
inline constexpr ButtonStyle filledButton{
    .minHeight = 40,
    .labelRoom = 16,
    .padding = 24,
    .minWidth = 64,
    .iconSize = 18,
    .iconGap = 8,
    .iconTrim = 8,
    .radius = -1,
    .busyRing = 20,
    .busyStroke = 2.5,
    .textSize = TextStyle::LabelLarge,
    .shadow = false,
    .colors = {.background = ColorRole::Primary, .foreground = ColorRole::OnPrimary, .border = std::nullopt}};
inline constexpr ButtonStyle tonalButton = derived(filledButton, [](ButtonStyle& s) {
  s.colors = {ColorRole::SecondaryContainer, ColorRole::OnSecondaryContainer, std::nullopt};
});
inline constexpr ButtonStyle outlinedButton = derived(filledButton, [](ButtonStyle& s) {
  s.colors = {std::nullopt, ColorRole::Primary, ColorRole::Outline};
});
inline constexpr ButtonStyle textButton = derived(filledButton, [](ButtonStyle& s) {
  s.padding = 12;
  s.minWidth = 48;
  s.iconTrim = 0;
  s.colors = {std::nullopt, ColorRole::Primary, std::nullopt};
});
inline constexpr ButtonStyle fabButton = derived(filledButton, [](ButtonStyle& s) {
  s.minHeight = 56;
  s.padding = 20;
  s.radius = 16;
  s.textSize = TextStyle::TitleSmall;
  s.shadow = true;
  s.colors = {ColorRole::PrimaryContainer, ColorRole::OnPrimaryContainer, std::nullopt};
});
// Icon buttons: the standard one (no fill) is the base.
inline constexpr IconButtonStyle iconButton{.diameter = 40,
                                            .iconShare = 0.6,
                                            .background = std::nullopt,
                                            .foreground = ColorRole::OnSurfaceVariant,
                                            .checkedForeground = ColorRole::Primary};
inline constexpr IconButtonStyle filledIconButton = derived(iconButton, [](IconButtonStyle& s) {
  s.background = ColorRole::Primary;
  s.foreground = s.checkedForeground = ColorRole::OnPrimary;
});
inline constexpr IconButtonStyle tonalIconButton = derived(iconButton, [](IconButtonStyle& s) {
  s.background = ColorRole::SecondaryContainer;
  s.foreground = s.checkedForeground = ColorRole::OnSecondaryContainer;
});
inline constexpr IconButtonStyle surfaceIconButton = derived(iconButton, [](IconButtonStyle& s) {
  s.background = ColorRole::SurfaceContainerHighest;
  s.foreground = s.checkedForeground = ColorRole::Primary;
});
inline constexpr SwitchStyle toggle{.width = 52,
                                    .height = 32,
                                    .border = 2,
                                    .thumbOff = 16,
                                    .thumbOn = 24,
                                    .thumbInset = 15,
                                    .haloRadius = 19,
                                    .checkSize = 16,
                                    .trackOff = ColorRole::SurfaceContainerHighest,
                                    .trackOn = ColorRole::Primary,
                                    .outlineOff = ColorRole::Outline,
                                    .thumbOffColor = ColorRole::Outline,
                                    .thumbOnColor = ColorRole::OnPrimary,
                                    .check = ColorRole::OnPrimaryContainer,
                                    .haloOff = ColorRole::OnSurface,
                                    .disabledTrackOff = ColorRole::SurfaceVariant,
                                    .disabledThumbOn = ColorRole::Surface};
}  // namespace st

class Button : public QAbstractButton {
  Q_OBJECT
 public:
  // The kit's styles by name: filled, tonal, outlined, text and floating.
  enum class Variant { Filled, Tonal, Outlined, Text, Fab };
  static const ButtonStyle& styleOf(Variant variant);

  explicit Button(const QString& text = {}, Variant variant = Variant::Filled, QWidget* parent = nullptr);
  Button(const QString& text, const ButtonStyle& style, QWidget* parent = nullptr);

  void setVariant(Variant variant) { setStyle(styleOf(variant)); }
  void setStyle(const ButtonStyle& style);
  using QAbstractButton::setStyle;
  const ButtonStyle& buttonStyle() const { return _st; }
  void setIcon(Icon icon);          // drawn in the text colour
  void setIcon(const QIcon& icon);  // drawn as is
  // Background and foreground instead of the style's; an invalid colour keeps the style's.
  void setColors(QColor background, QColor foreground);
  // Accent: the filled kinds take the accent colour with its foreground, the others (outlined,
  // text) show their label in the accent colour. Follows the theme.
  void setAccent(bool accent);
  // Weight of the label (default 500).
  void setTextWeight(int weight);
  // Busy: disabled, with a progress ring in place of icon and label. Leaving the busy state
  // restores the enabled state the button had before (or was given while busy).
  void setBusy(bool busy);
  bool isBusy() const { return _busy; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  struct Colors;
  Colors colors() const;
  QFont labelFont() const;
  bool hasIcon() const { return _icon != Icon::None || !_image.isNull(); }
  int _height() const;
  ButtonStyle _st;
  Icon _icon = Icon::None;
  QIcon _image;
  QColor _background, _foreground;
  int _weight = 500;
  bool _accent = false;
  bool _busy = false;
  bool _enabledBeforeBusy = true;
  bool _keyboardFocus = false;
  double _phase = 0;
  QVariantAnimation* _spin;
};

// A round button with one icon and a tooltip (its accessible name).
class IconButton : public QAbstractButton {
  Q_OBJECT
 public:
  // The kit's styles by name: no fill, filled, tonal, on a surface.
  enum class Variant { Standard, Filled, Tonal, Surface };
  static const IconButtonStyle& styleOf(Variant variant);

  explicit IconButton(Icon icon, const QString& tooltip = {}, QWidget* parent = nullptr);
  IconButton(Icon icon, const QString& tooltip, const IconButtonStyle& style, QWidget* parent = nullptr);
  void setIcon(Icon icon);
  void setVariant(Variant variant);  // keeps the diameter
  void setStyle(const IconButtonStyle& style);
  using QAbstractButton::setStyle;
  // Icon colour instead of the style's (invalid = the style's).
  void setIconColor(QColor color);
  void setDiameter(int px);
  QSize sizeHint() const override { return {_st.diameter, _st.diameter}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  bool _keyboardFocus = false;
  Icon _icon;
  IconButtonStyle _st;
  QColor _iconColor;
};

// An on/off switch; clicked(bool) reports the user's changes, setChecked() does not click.
class Switch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Switch(QWidget* parent = nullptr) : Switch(st::toggle, parent) {}
  explicit Switch(const SwitchStyle& style, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {_st.width, _st.height}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  SwitchStyle _st;
};

}  // namespace ui
