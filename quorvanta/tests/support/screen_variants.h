#pragma once
// Renders a screen in the looks every screen test shows: light and dark at 460×900, Arabic (right
// to left) and a wide window (1280×800). The screen is built anew for each look, inside a window
// of its own, and rendered once `ready` says it has settled; a screen that never settles fails the
// test. `seen`, when given, checks in every look what a person sees on the settled screen.

#include <QString>
#include <QWidget>

#include <functional>

#include "tests/support/screen_test.h"

namespace qvtest {

void renderVariants(const QString& name, const std::function<QWidget*()>& make,
                    const std::function<bool(QWidget*)>& ready, const std::function<void(QWidget*)>& seen = {});

}  // namespace qvtest
