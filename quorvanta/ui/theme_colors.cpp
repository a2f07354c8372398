// Colours of the widget kit: the colour science behind the tonal palettes (sRGB, linear light and
// Oklab), the palettes, contrast helpers, the two schemes made from the seed and the colour roles'
// names. Usage: see theme.h.

#include "ui/theme.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// ---- colour science: sRGB <-> linear <-> Oklab ---------------------------------------------

struct Rgb {
  // Channels are light intensities, not the encoded values a QColor holds. They may fall below 0
  // or above 1 while a colour is being solved; inGamut() tells whether such a value can be shown.
  double r, g, b;
};  // linear light
// L runs from 0 (black) to 1 (white); a and b are both 0 for greys, and their distance from 0 is
// the chroma.
struct Lab {
  double L, a, b;
};  // Oklab

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Inverse of toLinear(). The two limits belong together: 0.04045 / 12.92 is about 0.0031308, so
// both functions change branch at the same colour.
double fromLinear(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

// Alpha is dropped here, so hue, chroma, luminance and contrast all treat a translucent colour as
// opaque.
Rgb linearOf(QColor c) { return {toLinear(c.redF()), toLinear(c.greenF()), toLinear(c.blueF())}; }

// Each row of the first matrix sums to 1, so white gives l = m = s = 1 and from there L = 1, a = b
// = 0.
Lab oklabOf(Rgb c) {
  const double l = std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
  const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
  const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Inverse of oklabOf(): the cubes undo its cube roots. Not every L, a, b is a real sRGB colour, so
// the result is left unclamped for inGamut() to judge.
Rgb linearOfOklab(Lab c) {
  const double l_ = c.L + 0.3963377774 * c.a + 0.2158037573 * c.b;
  const double m_ = c.L - 0.1055613458 * c.a - 0.0638541728 * c.b;
  const double s_ = c.L - 0.0894841775 * c.a - 1.2914855480 * c.b;
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// Needs linear channels. The weights sum to 1, so white has luminance 1.
double luminanceOf(Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// The small tolerance keeps rounding in the matrices and the bisection from rejecting colours that
// lie right on the edge, such as a channel of -0.000001; colorOf() clamps what is left over.
bool inGamut(Rgb c) {
  constexpr double eps = 1e-5;
  return c.r >= -eps && c.r <= 1 + eps && c.g >= -eps && c.g <= 1 + eps && c.b >= -eps && c.b <= 1 + eps;
}

// The inner clamp keeps a slightly negative channel out of the curve, the outer one keeps the byte
// within 0 to 255.
QColor colorOf(Rgb c) {
  auto channel = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
  auto byte = [&](double v) { return int(std::lround(channel(v) * 255.0)); };
  return QColor(byte(c.r), byte(c.g), byte(c.b));  // 8 bits a channel, as in style sheets
}

// CIE L* (the tone) to relative luminance.
double luminanceOfTone(double tone) {
  // Tone 40 gives (56 / 116)^3, about 0.113. The straight branch takes over at tone 8, where both
  // formulas give about 0.00886.
  const double fy = (tone + 16.0) / 116.0;
  return tone > 8.0 ? fy * fy * fy : tone / 903.2962962;
}

// The colour of the given hue and chroma whose luminance matches `tone`; its linear value.
Rgb solveAtChroma(double hueRad, double chroma, double targetY) {
  // Hue and chroma are the polar form of a and b, so fixing them leaves L as the only unknown.
  // Luminance grows with L, which lets the loop halve the interval; 40 halvings narrow it to about
  // 1e-12.
  const double a = chroma * std::cos(hueRad), b = chroma * std::sin(hueRad);
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    if (luminanceOf(linearOfOklab({mid, a, b})) < targetY)
      lo = mid;
    else
      hi = mid;
  }
  // The result has the wanted luminance but may lie outside sRGB when the chroma is too high for
  // this tone; the caller has to check.
  return linearOfOklab({(lo + hi) / 2, a, b});
}

}  // namespace

// ---- tonal palette -----------------------------------------------------------------------------

TonalPalette TonalPalette::fromColor(QColor color) { return TonalPalette(oklchHue(color), oklchChroma(color)); }

// Tries the full chroma first and searches for a smaller one only when sRGB cannot show it. Tone
// therefore fixes the luminance, and so the contrast between two tones, whatever the hue.
QColor TonalPalette::tone(double tone) const {
  // The ends are plain black and white for every palette, which also covers tones out of range and
  // spares the search a luminance that leaves no room for chroma.
  if (tone <= 0) return QColor(0, 0, 0);
  if (tone >= 100) return QColor(255, 255, 255);
  const double hueRad = _hue * std::numbers::pi / 180.0;
  const double targetY = luminanceOfTone(tone);
  Rgb best = solveAtChroma(hueRad, _chroma, targetY);
  if (!inGamut(best)) {
    // Keep the hue and the tone; give up as little chroma as the gamut demands.
    double lo = 0, hi = _chroma;
    // Grey of the same luminance is the fallback, since it fits the gamut at any tone between 0
    // and 100. From here on `best` is a colour that can be shown, and `lo` its chroma.
    best = solveAtChroma(hueRad, 0, targetY);
    for (int i = 0; i < 24; ++i) {
      const double mid = (lo + hi) / 2;
      const Rgb candidate = solveAtChroma(hueRad, mid, targetY);
      if (inGamut(candidate)) {
        lo = mid;
        best = candidate;
      } else {
        hi = mid;
      }
    }
  }
  return colorOf(best);
}

// Degrees from 0 up, as tone() expects; atan2 gives -180 to 180, so -90 becomes 270. For a grey, a
// and b are nearly 0 and the angle carries no meaning.
double oklchHue(QColor color) {
  const Lab lab = oklabOf(linearOf(color));
  double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
  return h < 0 ? h + 360.0 : h;
}

double oklchChroma(QColor color) {
  const Lab lab = oklabOf(linearOf(color));
  return std::hypot(lab.a, lab.b);
}

double relativeLuminance(QColor color) { return luminanceOf(linearOf(color)); }

// The order of the arguments does not matter. The result runs from 1 for equal luminance to 1.05 /
// 0.05 = 21 for black and white.
double contrastRatio(QColor a, QColor b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes the encoded channels, not linear light, and keeps the base's alpha; the overlay's alpha is
// ignored, so its strength must be passed as `t`. Black over white at 0.08 gives channels of 0.92.
QColor blend(QColor base, QColor overlay, double t) {
  return QColor::fromRgbF(float(base.redF() + (overlay.redF() - base.redF()) * t),
                          float(base.greenF() + (overlay.greenF() - base.greenF()) * t),
                          float(base.blueF() + (overlay.blueF() - base.blueF()) * t), base.alphaF());
}

// Keeps the colour's hue and moves its tone one step at a time until the contrast suffices. A
// changed colour comes back opaque, because tone() makes it anew.
QColor readableOn(QColor color, QColor background, double minRatio) {
  if (contrastRatio(color, background) >= minRatio) return color;
  const TonalPalette palette = TonalPalette::fromColor(color);
  const double y = relativeLuminance(color);
  // Inverse of luminanceOfTone(), so the walk starts at the colour's own tone.
  double tone = y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : y * 903.2962962;
  // Near luminance 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 and 1.05 / 0.23
  // = 4.57. Lighter backgrounds thus leave more room towards black, darker ones towards white.
  const double step = relativeLuminance(background) > 0.18 ? -1.0 : 1.0;
  QColor shown = color;
  // The tone limits end the loop when no tone in this direction reaches minRatio; the last colour
  // tried is then returned.
  while (contrastRatio(shown, background) < minRatio && tone > 0 && tone < 100) {
    tone = std::clamp(tone + step, 0.0, 100.0);
    shown = palette.tone(tone);
  }
  return shown;
}

// Replaces the alpha the colour had rather than scaling it.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return color;
}

// ---- schemes -------------------------------------------------------------------------------------

Scheme schemeFromSeed(QColor seed, bool dark) {
  const double hue = oklchHue(seed);
  const double chroma = oklchChroma(seed);
  // The floor keeps the primary roles colourful under a dull seed; a seed of chroma 0.05 is raised
  // to 0.12.
  const TonalPalette p(hue, std::max(chroma, 0.12));
  const TonalPalette s(hue, 0.045);
  // The wrap keeps the hue within a circle: 330 + 60 becomes 30.
  const TonalPalette t(std::fmod(hue + 60.0, 360.0), 0.08);
  const TonalPalette n(hue, 0.008);
  const TonalPalette nv(hue, 0.02);
  // Fixed hue and chroma, so errors look the same whatever the seed.
  const TonalPalette e(27.0, 0.19);

  Scheme sc;
  sc.dark = dark;
  using R = ColorRole;
  // The last two arguments are the tones for the light and the dark scheme. Text and its fill need
  // tones far apart in both columns, as in Primary 40/80 with OnPrimary 100/20.
  auto set = [&](R role, const TonalPalette& pal, double light, double darkTone) {
    sc[role] = pal.tone(dark ? darkTone : light);
  };
  set(R::Primary, p, 40, 80);
  set(R::OnPrimary, p, 100, 20);
  set(R::PrimaryContainer, p, 90, 30);
  set(R::OnPrimaryContainer, p, 10, 90);
  set(R::Secondary, s, 40, 80);
  set(R::OnSecondary, s, 100, 20);
  set(R::SecondaryContainer, s, 90, 30);
  set(R::OnSecondaryContainer, s, 10, 90);
  set(R::Tertiary, t, 40, 80);
  set(R::OnTertiary, t, 100, 20);
  set(R::TertiaryContainer, t, 90, 30);
  set(R::OnTertiaryContainer, t, 10, 90);
  set(R::Error, e, 40, 80);
  set(R::OnError, e, 100, 20);
  set(R::ErrorContainer, e, 90, 30);
  set(R::OnErrorContainer, e, 10, 90);
  set(R::Surface, n, 98, 6);
  set(R::OnSurface, n, 10, 90);
  set(R::SurfaceVariant, nv, 90, 30);
  set(R::OnSurfaceVariant, nv, 30, 80);
  set(R::SurfaceDim, n, 87, 6);
  set(R::SurfaceBright, n, 98, 24);
  set(R::SurfaceContainerLowest, n, 100, 4);
  set(R::SurfaceContainerLow, n, 96, 10);
  set(R::SurfaceContainer, n, 94, 12);
  set(R::SurfaceContainerHigh, n, 92, 17);
  set(R::SurfaceContainerHighest, n, 90, 22);
  // Outline also sets muted text: dark enough (light) and light enough (dark) for 4.5:1 on every
  // surface tier.
  set(R::Outline, nv, 42, 68);
  set(R::OutlineVariant, nv, 80, 30);
  set(R::InverseSurface, n, 20, 90);
  set(R::InverseOnSurface, n, 95, 20);
  set(R::InversePrimary, p, 80, 40);
  sc[R::Scrim] = QColor(0, 0, 0);
  sc[R::Shadow] = QColor(0, 0, 0);
  // The accent is the seed itself on light surfaces. On dark ones the seed (a dark indigo) would be
  // unreadable as text or icon, so the dark scheme takes a light tone of it, with dark content on
  // accent fills.
  sc[R::Accent] = dark ? TonalPalette::fromColor(seed).tone(70) : seed;
  // Tone 10 on the accent's tone 70 gives about 0.457 / 0.061, a contrast near 7.5:1.
  sc[R::OnAccent] = dark ? p.tone(10) : QColor(255, 255, 255);
  return sc;
}

const char* roleName(ColorRole role) {
  static const char* const names[] = {"primary",
                                      "onPrimary",
                                      "primaryContainer",
                                      "onPrimaryContainer",
                                      "secondary",
                                      "onSecondary",
                                      "secondaryContainer",
                                      "onSecondaryContainer",
                                      "tertiary",
                                      "onTertiary",
                                      "tertiaryContainer",
                                      "onTertiaryContainer",
                                      "error",
                                      "onError",
                                      "errorContainer",
                                      "onErrorContainer",
                                      "surface",
                                      "onSurface",
                                      "surfaceVariant",
                                      "onSurfaceVariant",
                                      "surfaceDim",
                                      "surfaceBright",
                                      "surfaceContainerLowest",
                                      "surfaceContainerLow",
                                      "surfaceContainer",
                                      "surfaceContainerHigh",
                                      "surfaceContainerHighest",
                                      "outline",
                                      "outlineVariant",
                                      "inverseSurface",
                                      "inverseOnSurface",
                                      "inversePrimary",
                                      "scrim",
                                      "shadow",
                                      "accent",
                                      "onAccent"};
  // Checks only the number of names. Their order must follow ColorRole by hand, or roles get each
  // other's names.
  static_assert(std::size(names) == static_cast<size_t>(ColorRole::Count));
  return names[static_cast<int>(role)];
}

}  // namespace ui
