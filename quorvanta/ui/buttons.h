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
  Variant variant() const { return m_variant; }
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
  bool isBusy() const { return m_busy; }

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
  bool hasIcon() const { return m_icon != Icon::None || !m_image.isNull(); }
  int height_() const;
  Variant m_variant;
  Icon m_icon = Icon::None;
  QIcon m_image;
  QColor m_background, m_foreground;
  int m_weight = 500;
  bool m_accent = false;
  bool m_busy = false;
  bool m_enabledBeforeBusy = true;
  bool m_keyboardFocus = false;
  double m_phase = 0;
  QVariantAnimation* m_spin;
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
  QSize sizeHint() const override { return {m_diameter, m_diameter}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  bool m_keyboardFocus = false;
  Icon m_icon;
  Variant m_variant = Variant::Standard;
  QColor m_iconColor;
  int m_diameter = 40;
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
