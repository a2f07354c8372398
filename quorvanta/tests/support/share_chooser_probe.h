#pragma once
// Reading and answering the share chooser from a test: the sheet that openShareChooser shows over
// a window, its title and its choices, as a user sees and presses them.

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "tests/support/screen_test.h"
#include "ui/overlay.h"

namespace qvtest {

// The chooser now shown over `window` (the last bottom sheet that is up), or null.
inline ui::BottomSheet* shownShareChooser(QWidget* window) {
  ui::BottomSheet* shown = nullptr;
  for (ui::BottomSheet* sheet : window->window()->findChildren<ui::BottomSheet*>())
    if (sheet->isOpen() && sheet->content()) shown = sheet;
  return shown;
}

// What the chooser over `window` offers: its title (empty without one) and its choices' names.
struct ShownChooser {
  QString title;
  QStringList choices;
};
inline ShownChooser readShareChooser(ui::BottomSheet* sheet) {
  ShownChooser out;
  if (!sheet) return out;
  if (auto* title = sheet->content()->findChild<QLabel*>()) out.title = title->text();
  for (QAbstractButton* row : sheet->content()->findChildren<QAbstractButton*>()) out.choices << row->accessibleName();
  return out;
}

// Presses the choice named `choice` of the chooser `sheet`; false when it has none of that name.
inline bool pressShareChoice(ui::BottomSheet* sheet, const QString& choice) {
  for (QAbstractButton* row : sheet->content()->findChildren<QAbstractButton*>())
    if (row->accessibleName() == choice) {
      row->click();
      return true;
    }
  return false;
}

// Waits for the chooser over `window`, then presses the choice named `choice`. Returns what the
// chooser showed; an empty title and no choices when no chooser came up.
inline ShownChooser pickShareChoice(QWidget* window, const QString& choice) {
  ui::BottomSheet* sheet = nullptr;
  if (!waitUntil([&] { return (sheet = shownShareChooser(window)) != nullptr; })) return {};
  const ShownChooser shown = readShareChooser(sheet);
  pressShareChoice(sheet, choice);
  return shown;
}

// The file dialog now shown over `window`, or null.
inline QFileDialog* shownFileDialog(QWidget* window) {
  for (QFileDialog* dialog : window->window()->findChildren<QFileDialog*>())
    if (dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace qvtest
