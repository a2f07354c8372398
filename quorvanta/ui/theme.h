#pragma once
// Theme of the widget kit: colour schemes derived from one seed colour, text styles, and the
// application-wide palette. Text styles and colours are set as fonts and palettes on the widgets
// that were given them; the kit's style (ui/kit_style.h) draws the toolkit's own widgets (scroll
// bars, tab bars, edits, tooltips), and a menu wears a style sheet of its own.
//
// Usage:
//   ui::Theme::install();                        // once, after QApplication; follows the system
//   ui::Theme::setMode(ui::Theme::Mode::Dark);   // force a mode (tests, a settings switch)
//   const ui::Scheme& s = ui::Theme::scheme();   // colour roles for custom painting
//   painter.fillRect(r, s.surfaceContainerHigh);
//   auto* title = ui::label(tr("Hello"), ui::TextStyle::TitleLarge);   // plain-text QLabel
//   ui::setTextColor(title, ui::ColorRole::Primary);
//   ui::setTextStyle(title, ui::TextStyle::TitleLarge, ui::metrics::extraBold);  // style + weight
//   ui::onThemeChange(this, [this] { refresh(); });   // ui/theme_change.h: colours taken by hand
//
// Colours follow the Material 3 roles: a tonal palette (tone 0 = black … 100 = white, tone being
// CIE L*) is built for primary, secondary, tertiary, neutral, neutral-variant and error at the
// seed's hue (Oklch), and each role picks a tone of one palette, differently for light and dark.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QObject>
#include <QString>
#include <array>

class QWidget;

namespace ui {

// The application's accent: the seed of every palette, and the colour that marks live, selected
// and primary elements (Scheme::accent()). The one place this value is written.
inline constexpr QRgb kSeedColor = 0xFF4F46E5;
// The lighter end of the logo's gradient, which runs from it to the accent.
inline constexpr QRgb kLogoHighlight = 0xFF6366F1;

// One hue at every tone from black to white, with the chroma kept where the sRGB gamut allows.
class TonalPalette {
 public:
  TonalPalette() = default;
  TonalPalette(double hueDegrees, double chroma) : _hue(hueDegrees), _chroma(chroma) {}
  static TonalPalette fromColor(QColor color);
  // tone: 0 (black) … 100 (white), CIE L*.
  QColor tone(double tone) const;
  double hue() const { return _hue; }
  double chroma() const { return _chroma; }

 private:
  double _hue = 0;
  double _chroma = 0;
};

// Perceptual helpers, also used by the tests.
double oklchHue(QColor color);  // degrees 0…360
double oklchChroma(QColor color);
double relativeLuminance(QColor color);                            // WCAG
double contrastRatio(QColor a, QColor b);                          // WCAG, 1…21
QColor blend(QColor base, QColor overlay, double overlayOpacity);  // state layers
// `color` itself when it reads at `minRatio` on `background`, else the nearest tone of its hue
// that does (darker on a light background, lighter on a dark one): for fixed colours that the
// product gives text (speaker colours) in both themes.
QColor readableOn(QColor color, QColor background, double minRatio = 4.5);
QColor withAlpha(QColor color, double alpha);

enum class ColorRole {
  Primary,
  OnPrimary,
  PrimaryContainer,
  OnPrimaryContainer,
  Secondary,
  OnSecondary,
  SecondaryContainer,
  OnSecondaryContainer,
  Tertiary,
  OnTertiary,
  TertiaryContainer,
  OnTertiaryContainer,
  Error,
  OnError,
  ErrorContainer,
  OnErrorContainer,
  Surface,
  OnSurface,
  SurfaceVariant,
  OnSurfaceVariant,
  SurfaceDim,
  SurfaceBright,
  SurfaceContainerLowest,
  SurfaceContainerLow,
  SurfaceContainer,
  SurfaceContainerHigh,
  SurfaceContainerHighest,
  Outline,
  OutlineVariant,
  InverseSurface,
  InverseOnSurface,
  InversePrimary,
  Scrim,
  Shadow,
  Accent,
  OnAccent,
  Count
};

// The colour roles of one brightness.
struct Scheme {
  bool dark = false;
  std::array<QColor, static_cast<int>(ColorRole::Count)> colors{};

  QColor operator[](ColorRole role) const { return colors[static_cast<int>(role)]; }
  QColor& operator[](ColorRole role) { return colors[static_cast<int>(role)]; }

  // Named accessors for the roles used most in painting code.
  QColor primary() const { return (*this)[ColorRole::Primary]; }
  QColor onPrimary() const { return (*this)[ColorRole::OnPrimary]; }
  QColor primaryContainer() const { return (*this)[ColorRole::PrimaryContainer]; }
  QColor onPrimaryContainer() const { return (*this)[ColorRole::OnPrimaryContainer]; }
  QColor secondary() const { return (*this)[ColorRole::Secondary]; }
  QColor tertiary() const { return (*this)[ColorRole::Tertiary]; }
  QColor secondaryContainer() const { return (*this)[ColorRole::SecondaryContainer]; }
  QColor onSecondaryContainer() const { return (*this)[ColorRole::OnSecondaryContainer]; }
  QColor error() const { return (*this)[ColorRole::Error]; }
  QColor surface() const { return (*this)[ColorRole::Surface]; }
  QColor onSurface() const { return (*this)[ColorRole::OnSurface]; }
  QColor surfaceVariant() const { return (*this)[ColorRole::SurfaceVariant]; }
  QColor onSurfaceVariant() const { return (*this)[ColorRole::OnSurfaceVariant]; }
  QColor surfaceContainerLow() const { return (*this)[ColorRole::SurfaceContainerLow]; }
  QColor surfaceContainer() const { return (*this)[ColorRole::SurfaceContainer]; }
  QColor surfaceContainerHigh() const { return (*this)[ColorRole::SurfaceContainerHigh]; }
  QColor surfaceContainerHighest() const { return (*this)[ColorRole::SurfaceContainerHighest]; }
  QColor outline() const { return (*this)[ColorRole::Outline]; }
  QColor outlineVariant() const { return (*this)[ColorRole::OutlineVariant]; }
  QColor inverseSurface() const { return (*this)[ColorRole::InverseSurface]; }
  QColor inverseOnSurface() const { return (*this)[ColorRole::InverseOnSurface]; }
  QColor inversePrimary() const { return (*this)[ColorRole::InversePrimary]; }
  QColor scrim() const { return (*this)[ColorRole::Scrim]; }
  // The seed colour itself (0xFF4F46E5) in the light scheme, a light tone of it in the dark one,
  // for the elements that the product marks with it; onAccent is the content on an accent fill.
  QColor accent() const { return (*this)[ColorRole::Accent]; }
  QColor onAccent() const { return (*this)[ColorRole::OnAccent]; }
};

// How strongly a control shows its state: the opacity of the layer it lays over itself in its
// content's colour when under the pointer or the keyboard focus and when held down, the soft tint
// of a mark in a colour (a disc, a highlight behind that colour's text), and how faintly a
// disabled control draws its content and its container (both in the on-surface colour).
struct StateLayers {
  qreal hover;
  qreal pressed;
  qreal tint;
  qreal disabledContent;
  qreal disabledContainer;

  // The layer over a control held down, or else over one pointed at or focused.
  qreal over(bool down) const { return down ? pressed : hover; }
  QColor disabledContentOf(const Scheme& s) const { return withAlpha(s.onSurface(), disabledContent); }
  QColor disabledContainerOf(const Scheme& s) const { return withAlpha(s.onSurface(), disabledContainer); }
};

// A style made from `base` with `change` applied to it: how a kit's variant is made from its base
// style, and a caller's style from a kit's.
//   constexpr ui::ButtonStyle wide = ui::derived(ui::st::filledButton, [](ui::ButtonStyle& s) { s.padding = 32; });
template <typename Style, typename Change>
constexpr Style derived(Style base, Change change) {
  change(base);
  return base;
}

namespace st {
inline constexpr StateLayers states{
    .hover = 0.08, .pressed = 0.12, .tint = 0.12, .disabledContent = 0.38, .disabledContainer = 0.12};
}  // namespace st

// Builds the light or dark scheme of a seed colour.
Scheme schemeFromSeed(QColor seed, bool dark);
// The role's name as used in style-sheet properties ("primary", "onSurfaceVariant", …).
const char* roleName(ColorRole role);

enum class TextStyle {
  DisplayLarge,
  DisplayMedium,
  DisplaySmall,
  HeadlineLarge,
  HeadlineMedium,
  HeadlineSmall,
  TitleLarge,
  TitleMedium,
  TitleSmall,
  BodyLarge,
  BodyMedium,
  BodySmall,
  LabelLarge,
  LabelMedium,
  LabelSmall,
};

class Theme : public QObject {
  Q_OBJECT
 public:
  enum class Mode { System, Light, Dark };

  static Theme* instance();
  // Applies the theme to the application (style, palette, fonts). Call once after the
  // QApplication exists; later calls re-apply. The mode may also be forced with the environment
  // variable QV_THEME=light|dark.
  static void install(Mode mode = Mode::System);
  static void setMode(Mode mode);
  static Mode mode();
  static bool isDark();
  static const Scheme& scheme();
  // Multiplies every text size (the user's text-size preference); 1.0 is normal.
  static void setTextScale(double scale);
  static double textScale();
  // Whether the system asks for dark applications (Windows: AppsUseLightTheme, followed live;
  // elsewhere the lightness of the platform's window colour as the application started).
  static bool systemPrefersDark();

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Theme();
  void apply();
};

// A font of the given text style at the current text scale; weight 0 keeps the style's weight.
QFont font(TextStyle style, int weight = 0);
int pixelSize(TextStyle style);

// A QLabel that shows `text` as plain text, in a text style (word wrap off).
QLabel* label(const QString& text, TextStyle style = TextStyle::BodyMedium, QWidget* parent = nullptr);
// Gives any widget a text style (and weight, 0 = the style's own) that follows the theme.
void setTextStyle(QWidget* widget, TextStyle style, int weight = 0);
// Gives any widget's text a colour role that follows the theme.
void setTextColor(QWidget* widget, ColorRole role);
// Gives a widget a tooltip that shows `text` as it is. Qt renders a tooltip that looks like HTML
// as rich text, so such a text (a name or a title from the service) is set escaped.
void setPlainToolTip(QWidget* widget, const QString& text);

}  // namespace ui
