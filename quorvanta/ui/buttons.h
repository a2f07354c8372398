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
  int _diameter = 40;
};

// An on/off switch; clicked(bool) reports the user's changes, setChecked() does not click.
class Switch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Switch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
};

}  // namespace ui
