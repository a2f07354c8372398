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
//   auto* localOnly = new ui::Switch;                   // an on/off switch (checkable)
//   localOnly->setChecked(state.localOnly);             // from the state: no clicked()
//   connect(localOnly, &ui::Switch::clicked, this, [this](bool on) { _setLocalOnly(on); });
//
// Texts are shown as plain text. Buttons are QAbstractButtons: clicked(), setEnabled(), shortcuts.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include "ui/icons.h"

class QVariantAnimation;

namespace ui {

// A button's measures, read by both its size hint and its painting.
struct ButtonStyle {
  int minHeight;  // the button's height, unless its label's line needs more...
  int labelRoom;  // ...which is the line's height and this much
  int padding;    // the label from the button's ends
  int minWidth;
  int iconSize;      // a leading icon...
  int iconGap;       // ...and the room between it and the label
  int iconTrim;      // the padding given up beside an icon
  qreal radius;      // the corners; -1: round ends
  int busyRing;      // the ring shown while busy...
  qreal busyStroke;  // ...and its line
};

// A round icon button: its diameter and the share of it its icon takes.
struct IconButtonStyle {
  int diameter;
  qreal iconShare;
};

// An on/off switch: its track, its thumb off and on, the thumb's centre from the track's end,
// the halo under the pointer and the check mark on the thumb.
struct SwitchStyle {
  int width;
  int height;
  qreal border;
  qreal thumbOff;
  qreal thumbOn;
  qreal thumbInset;
  qreal haloRadius;
  qreal checkSize;
};

namespace st {
// Filled, tonal and outlined buttons.
inline constexpr ButtonStyle button{.minHeight = 40,
                                    .labelRoom = 16,
                                    .padding = 24,
                                    .minWidth = 64,
                                    .iconSize = 18,
                                    .iconGap = 8,
                                    .iconTrim = 8,
                                    .radius = -1,
                                    .busyRing = 20,
                                    .busyStroke = 2.5};
inline constexpr ButtonStyle textButton{.minHeight = 40,
                                        .labelRoom = 16,
                                        .padding = 12,
                                        .minWidth = 48,
                                        .iconSize = 18,
                                        .iconGap = 8,
                                        .iconTrim = 0,
                                        .radius = -1,
                                        .busyRing = 20,
                                        .busyStroke = 2.5};
inline constexpr ButtonStyle fabButton{.minHeight = 56,
                                       .labelRoom = 16,
                                       .padding = 20,
                                       .minWidth = 64,
                                       .iconSize = 18,
                                       .iconGap = 8,
                                       .iconTrim = 8,
                                       .radius = 16,
                                       .busyRing = 20,
                                       .busyStroke = 2.5};
inline constexpr IconButtonStyle iconButton{.diameter = 40, .iconShare = 0.6};
inline constexpr SwitchStyle toggle{.width = 52,
                                    .height = 32,
                                    .border = 2,
                                    .thumbOff = 16,
                                    .thumbOn = 24,
                                    .thumbInset = 15,
                                    .haloRadius = 19,
                                    .checkSize = 16};
}  // namespace st

class Button : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Variant { Filled, Tonal, Outlined, Text, Fab };

  explicit Button(const QString& text = {}, Variant variant = Variant::Filled, QWidget* parent = nullptr);

  void setVariant(Variant variant);
  Variant variant() const { return _variant; }
  void setIcon(Icon icon);          // drawn in the text colour
  void setIcon(const QIcon& icon);  // drawn as is
  // Background and foreground instead of the variant's; an invalid colour keeps the variant's.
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
  const ButtonStyle& _style() const;
  QFont labelFont() const;
  bool hasIcon() const { return _icon != Icon::None || !_image.isNull(); }
  int _height() const;
  Variant _variant;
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
  enum class Variant { Standard, Filled, Tonal, Surface };
  explicit IconButton(Icon icon, const QString& tooltip = {}, QWidget* parent = nullptr);
  void setIcon(Icon icon);
  void setVariant(Variant variant);
  // Icon colour instead of the variant's (invalid = the variant's).
  void setIconColor(QColor color);
  void setDiameter(int px);
  QSize sizeHint() const override { return {_diameter, _diameter}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  bool _keyboardFocus = false;
  Icon _icon;
  Variant _variant = Variant::Standard;
  QColor _iconColor;
  int _diameter = st::iconButton.diameter;
};

// An on/off switch; clicked(bool) reports the user's changes, setChecked() does not click.
class Switch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Switch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {st::toggle.width, st::toggle.height}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
};

}  // namespace ui
