// Theme of the widget kit: text styles, the application-wide palette and the dress of the toolkit's
// own widgets, and the theme's mode and text size (the colours are in theme_colors.cpp). Usage: see
// theme.h.

#include "ui/theme.h"

#include "ui/accessibility.h"
#include "ui/kit_style.h"
#include "ui/keyboard.h"
#include "ui/overlay.h"
#include "ui/text_direction.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

// ---- text styles ---------------------------------------------------------------------------------

namespace {

struct StyleSpec {
  const char* name;
  int px;
  int weight;
};

StyleSpec specOf(TextStyle style) {
  switch (style) {
    case TextStyle::DisplayLarge: return {"displayLarge", 57, 400};
    case TextStyle::DisplayMedium: return {"displayMedium", 45, 400};
    case TextStyle::DisplaySmall: return {"displaySmall", 36, 400};
    case TextStyle::HeadlineLarge: return {"headlineLarge", 32, 400};
    case TextStyle::HeadlineMedium: return {"headlineMedium", 28, 400};
    case TextStyle::HeadlineSmall: return {"headlineSmall", 24, 400};
    case TextStyle::TitleLarge: return {"titleLarge", 22, 400};
    case TextStyle::TitleMedium: return {"titleMedium", 16, 500};
    case TextStyle::TitleSmall: return {"titleSmall", 14, 500};
    case TextStyle::BodyLarge: return {"bodyLarge", 16, 400};
    case TextStyle::BodyMedium: return {"bodyMedium", 14, 400};
    case TextStyle::BodySmall: return {"bodySmall", 12, 400};
    case TextStyle::LabelLarge: return {"labelLarge", 14, 500};
    case TextStyle::LabelMedium: return {"labelMedium", 12, 500};
    case TextStyle::LabelSmall: return {"labelSmall", 11, 500};
  }
  return {"bodyMedium", 14, 400};
}

constexpr TextStyle kAllStyles[] = {TextStyle::DisplayLarge,  TextStyle::DisplayMedium,  TextStyle::DisplaySmall,
                                    TextStyle::HeadlineLarge, TextStyle::HeadlineMedium, TextStyle::HeadlineSmall,
                                    TextStyle::TitleLarge,    TextStyle::TitleMedium,    TextStyle::TitleSmall,
                                    TextStyle::BodyLarge,     TextStyle::BodyMedium,     TextStyle::BodySmall,
                                    TextStyle::LabelLarge,    TextStyle::LabelMedium,    TextStyle::LabelSmall};

struct ThemeState {
  Theme::Mode mode = Theme::Mode::System;
  bool dark = false;
  bool systemDark = false;
  bool systemCaptured = false;
  double textScale = 1.0;
  Scheme scheme = schemeFromSeed(QColor::fromRgba(kSeedColor), false);
  QString menuSheet;
};

ThemeState& state() {
  static ThemeState s;
  return s;
}

QString css(QColor c) {
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QFont::Weight qtWeight(int w) { return static_cast<QFont::Weight>(std::clamp(w, 100, 900)); }

// Menus wear a style sheet of their own, set when they are polished: a menu is made only when the
// user asks for one, so the sheet costs nothing at start. Everything else is drawn by the kit's
// style (ui/kit_style.h) and dressed with fonts and palettes.
QString menuSheetFor(const Scheme& s, double scale) {
  const QString disabledText = css(st::states.disabledContentOf(s));
  return QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 0; "
             "font-size: %4px; }\n"
             "QMenu::item { padding: 10px 28px 10px 14px; background: transparent; }\n"
             "QMenu::item:selected { background: %5; }\n"
             "QMenu::item:disabled { color: %6; }\n"
             "QMenu::icon { padding-left: 14px; }\n"
             "QMenu::separator { height: 1px; background: %3; margin: 6px 0; }\n")
      .arg(css(s.surfaceContainer()), css(s.onSurface()), css(s.outlineVariant()),
           QString::number(std::max(1, int(std::lround(14 * scale)))), css(withAlpha(s.onSurface(), st::states.hover)),
           disabledText);
}

QColor disabledTextColor(const Scheme& s) { return eightBit(st::states.disabledContentOf(s)); }

// The text style a widget was given (setTextStyle), at the current text scale: its size and weight
// replace the widget's own, the rest of its font (italic, spacing) stays.
void applyTextStyle(QWidget* w) {
  const QString name = w->property("qvText").toString();
  if (name.isEmpty()) return;
  for (TextStyle style : kAllStyles) {
    const StyleSpec spec = specOf(style);
    if (name != QLatin1String(spec.name)) continue;
    const int weight = w->property("qvWeight").isValid() ? w->property("qvWeight").toString().toInt() : spec.weight;
    QFont f = w->font();
    f.setPixelSize(std::max(1, int(std::lround(spec.px * state().textScale))));
    f.setWeight(qtWeight(weight));
    if (!(f == w->font()) || !w->testAttribute(Qt::WA_SetFont)) w->setFont(f);
    return;
  }
}

// The colours of a widget's text: the colour role it was given (setTextColor), or for an edit the
// theme's text colour. Disabled, every coloured text and every line or plain-text edit takes the one
// disabled colour. An edit is see-through and selects in the primary colour.
void applyTextColor(QWidget* w) {
  const QByteArray name = w->property("qvColor").toString().toLatin1();
  const bool edit = isTextEdit(w);
  if (name.isEmpty() && !edit) return;
  const Scheme& s = state().scheme;
  std::optional<QColor> given;
  for (int r = 0; r < static_cast<int>(ColorRole::Count) && !given && !name.isEmpty(); ++r)
    if (name == roleName(static_cast<ColorRole>(r))) given = s[static_cast<ColorRole>(r)];
  if (!given && !edit) return;
  const QColor enabled = given.value_or(s.onSurface());
  const QColor disabled = given || !qobject_cast<QTextEdit*>(w) ? disabledTextColor(s) : enabled;
  QPalette p;  // only these roles: the rest follows the theme
  auto set = [&](QPalette::ColorGroup group, QColor c) {
    c = eightBit(c);
    for (auto textRole : {QPalette::ButtonText, w->foregroundRole(), QPalette::WindowText, QPalette::Text})
      p.setColor(group, textRole, c);
    QColor placeholder = c;
    placeholder.setAlpha((c.alpha() + 1) / 2);
    p.setColor(group, QPalette::PlaceholderText, placeholder);
    if (!edit) return;
    // The edit inside a spin box keeps the theme's field colour, which the box frames.
    if (!qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
      for (auto backRole : {QPalette::Base, QPalette::Button, QPalette::Window, w->backgroundRole()})
        p.setColor(group, backRole, Qt::transparent);
    p.setColor(group, QPalette::Highlight, eightBit(s.primary()));
    p.setColor(group, QPalette::HighlightedText, eightBit(s.onPrimary()));
  };
  set(QPalette::Active, enabled);
  set(QPalette::Inactive, enabled);
  set(QPalette::Disabled, disabled);
  w->setPalette(p);
}

// A menu takes its sheet (see menuSheetFor).
void applyOwnSheet(QWidget* w) {
  if (qobject_cast<QMenu*>(w) && w->styleSheet() != state().menuSheet) w->setStyleSheet(state().menuSheet);
}

void dress(QWidget* w) {
  applyTextStyle(w);
  applyTextColor(w);
  applyOwnSheet(w);
}

QPalette paletteFor(const Scheme& s) {
  QPalette p;
  auto both = [&p](QPalette::ColorRole role, QColor c) {
    p.setColor(QPalette::Active, role, c);
    p.setColor(QPalette::Inactive, role, c);
  };
  both(QPalette::Window, s.surface());
  both(QPalette::WindowText, s.onSurface());
  both(QPalette::Base, s.surface());
  both(QPalette::AlternateBase, s.surfaceContainerLow());
  both(QPalette::Text, s.onSurface());
  both(QPalette::Button, s.surfaceContainerHigh());
  both(QPalette::ButtonText, s.onSurface());
  both(QPalette::BrightText, s.error());
  both(QPalette::Highlight, s.primary());
  both(QPalette::HighlightedText, s.onPrimary());
  both(QPalette::PlaceholderText, s.onSurfaceVariant());
  both(QPalette::ToolTipBase, s.inverseSurface());
  both(QPalette::ToolTipText, s.inverseOnSurface());
  both(QPalette::Link, s.primary());
  both(QPalette::LinkVisited, s[ColorRole::Tertiary]);
  both(QPalette::Light, s[ColorRole::SurfaceContainerLowest]);
  both(QPalette::Midlight, s.surfaceContainerHigh());
  both(QPalette::Mid, s.outlineVariant());
  both(QPalette::Dark, s.outline());
  both(QPalette::Shadow, QColor(0, 0, 0, 80));
  const QColor disabled = blend(s.surface(), s.onSurface(), st::states.disabledContent);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
    p.setColor(QPalette::Disabled, role, disabled);
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
    p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
  p.setColor(QPalette::Disabled, QPalette::Highlight, blend(s.surface(), s.onSurface(), st::states.disabledContainer));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
  return p;
}

}  // namespace

// ---- Theme ---------------------------------------------------------------------------------------

Theme::Theme() : QObject(nullptr) {}

Theme* Theme::instance() {
  static Theme* theme = new Theme();  // lives as long as the process
  return theme;
}

bool Theme::systemPrefersDark() {
#ifdef Q_OS_WIN
  QSettings personalize(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
  if (light.isValid()) return light.toInt() == 0;
#endif
  ThemeState& st = state();
  if (!st.systemCaptured && qApp) {
    // Before the kit sets its palette, the application palette is the platform's.
    st.systemDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    st.systemCaptured = true;
  }
  return st.systemDark;
}

void Theme::install(Mode mode) {
  Theme* theme = instance();
  systemPrefersDark();  // capture the platform's palette before it is replaced
  const QString forced = qEnvironmentVariable("QV_THEME").toLower();
  if (mode == Mode::System && forced == QLatin1String("dark")) mode = Mode::Dark;
  if (mode == Mode::System && forced == QLatin1String("light")) mode = Mode::Light;
  state().mode = mode;
  installAccessibility();  // before assistive technology first asks for a widget
  static bool filterInstalled = false;
  if (!filterInstalled && qApp) {
    qApp->installEventFilter(theme);
    filterInstalled = true;
  }
  if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion")); fusion && qApp)
    QApplication::setStyle(new KitStyle(fusion));
  installKeyboardSupport();
  Overlay::watchPresses();  // from the first click on: a layer does not take the click that opened it
  theme->apply();
}

void Theme::setMode(Mode mode) {
  state().mode = mode;
  instance()->apply();
}

Theme::Mode Theme::mode() { return state().mode; }
bool Theme::isDark() { return state().dark; }
const Scheme& Theme::scheme() { return state().scheme; }
double Theme::textScale() { return state().textScale; }

void Theme::setTextScale(double scale) {
  state().textScale = std::clamp(scale, 0.5, 3.0);
  instance()->apply();
}

void Theme::apply() {
  ThemeState& st = state();
  st.dark = st.mode == Mode::Dark || (st.mode == Mode::System && systemPrefersDark());
  st.scheme = schemeFromSeed(QColor::fromRgba(kSeedColor), st.dark);
  if (qApp) {
    QApplication::setPalette(paletteFor(st.scheme));
    QFont base = QApplication::font();
    base.setPixelSize(pixelSize(TextStyle::BodyMedium));
    // Scripts the Latin face lacks come from the matching Noto faces first; emoji from the colour
    // emoji face whatever script surrounds them (a font database that falls back by script would
    // otherwise look for an emoji only among the faces of the text's script). On Windows the
    // system's face comes first, drawn by GDI: Noto's colour emoji face holds bitmaps only, which
    // GDI cannot draw (wine lists it from the machine's fonts all the same); the font engine keeps
    // it a raster face there (engine/qt/font_tables_win.cpp), and other font databases draw it.
    static const QString latin = base.family();
    QStringList families{latin, QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                         QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans CJK JP")};
#ifdef Q_OS_WIN
    families << QStringLiteral("Segoe UI Emoji");
#endif
    families << QStringLiteral("Noto Color Emoji");
    base.setFamilies(families);
    QApplication::setFont(base);
    st.menuSheet = menuSheetFor(st.scheme, st.textScale);
    QFont tip = base;
    tip.setPixelSize(pixelSize(TextStyle::BodySmall));
    QToolTip::setFont(tip);
    for (QWidget* w : QApplication::allWidgets()) {
      if (!w->testAttribute(Qt::WA_WState_Polished)) continue;
      dress(w);
      // A tab bar keeps its tabs' sizes, which the style measures in the text size: measure again.
      if (qobject_cast<QTabBar*>(w)) {
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(w, &changed);
      }
    }
  }
  emit changed();
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
  // A widget is dressed as it is polished, before it is first shown.
  if (event->type() == QEvent::Polish && watched->isWidgetType()) dress(static_cast<QWidget*>(watched));
  // The platform announces a changed system theme to every window; look once, a moment later.
  if (event->type() == QEvent::ThemeChange && state().mode == Mode::System && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow()) {
    static QTimer* recheck = [this] {
      auto* timer = new QTimer(this);
      timer->setSingleShot(true);
      timer->setInterval(150);
      connect(timer, &QTimer::timeout, this, [this] {
        if (state().mode == Mode::System && systemPrefersDark() != state().dark) apply();
      });
      return timer;
    }();
    recheck->start();
  }
  return QObject::eventFilter(watched, event);
}

// ---- fonts and labels -------------------------------------------------------------------------------

int pixelSize(TextStyle style) { return std::max(1, int(std::lround(specOf(style).px * state().textScale))); }

QFont font(TextStyle style, int weight) {
  QFont f = QApplication::font();
  f.setPixelSize(pixelSize(style));
  f.setWeight(qtWeight(weight > 0 ? weight : specOf(style).weight));
  return f;
}

QLabel* label(const QString& text, TextStyle style, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  setTextStyle(l, style);
  followTextDirection(l);
  return l;
}

void setPlainToolTip(QWidget* widget, const QString& text) {
  widget->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
}

void setTextStyle(QWidget* widget, TextStyle style, int weight) {
  widget->setProperty("qvText", QString::fromLatin1(specOf(style).name));
  widget->setProperty("qvWeight",
                      weight > 0 ? QVariant(QString::number(std::clamp(weight / 100 * 100, 100, 900))) : QVariant());
  if (widget->testAttribute(Qt::WA_WState_Polished)) dress(widget);
}

void setTextColor(QWidget* widget, ColorRole role) {
  widget->setProperty("qvColor", QString::fromLatin1(roleName(role)));
  if (widget->testAttribute(Qt::WA_WState_Polished)) dress(widget);
}

}  // namespace ui
