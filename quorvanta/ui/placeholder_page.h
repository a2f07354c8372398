#pragma once
// A page that shows only an app bar with a back button and a title: the stand-in of a screen
// that is not built yet.

#include <QString>

class Page;

namespace ui {

// A new page (owned by whoever pushes it) that closes without a value when Back is pressed.
Page* placeholderPage(const QString& title);

}  // namespace ui
