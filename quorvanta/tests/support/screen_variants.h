#pragma once
// Renders a screen in the looks every screen test shows: light and dark at 460×900, Arabic (right
// to left) and a wide window (1280×800). The screen is built anew for each look, inside a window
// of its own, and rendered once `ready` says it has settled; a screen that never settles fails the
// test. `seen`, when given, checks in every look what a person sees on the settled screen.

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include "tests/support/screen_test.h"
#include "ui/theme.h"

namespace qvtest {

// One of those looks: the name's suffix for its PNG, the interface language, the theme, the size.
struct Look {
  const char* suffix;
  const char* language;
  ui::Theme::Mode mode;
  QSize size;
};

// Runs `body` once in each look, with the look's language and theme applied; English and the light
// theme are back afterwards.
void inEveryLook(const std::function<void(const Look&)>& body);

void renderVariants(const QString& name, const std::function<QWidget*()>& make,
                    const std::function<bool(QWidget*)>& ready, const std::function<void(QWidget*)>& seen = {});

// Renders a window as it stands, once its layers have come to rest, in each look: for a state that
// a test reaches step by step (a sheet open over a screen, a question over an edit), which cannot
// be built anew for each look. The window keeps the texts of the language it was built in.
void renderVariants(QWidget* window, const QString& name);

}  // namespace qvtest
