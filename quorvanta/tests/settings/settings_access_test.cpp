// A settings row as assistive technology reads it: a row that opens something is a button, a row
// with a switch is the switch (a focusable check box with its state), and both answer a press.

#include "features/settings/settings_tiles.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include "ui/kit.h"

namespace {

TEST(SettingsRowAccess, ARowIsAButtonAndASwitchRowIsItsSwitch) {
  SettingsTile plain(ui::Icon::Settings);
  plain.setTitle(QStringLiteral("Text size"));
  QSignalSpy opened(&plain, &SettingsTile::clicked);
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&plain);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Text size"));
  EXPECT_TRUE(button->state().focusable);
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opened.count(), 1);

  SettingsTile row(ui::Icon::Settings);
  row.setTitle(QStringLiteral("Meeting reminders"));
  ui::Switch* toggle = row.makeSwitch();
  QSignalSpy toggled(&row, &SettingsTile::toggledByUser);
  QAccessibleInterface* check = QAccessible::queryAccessibleInterface(&row);
  EXPECT_EQ(check->role(), QAccessible::CheckBox);
  EXPECT_EQ(check->text(QAccessible::Name), QStringLiteral("Meeting reminders"));
  EXPECT_TRUE(check->state().focusable);
  EXPECT_TRUE(check->state().checkable);
  EXPECT_FALSE(check->state().checked);
  toggle->setChecked(true);  // from the state, as refresh() sets it
  EXPECT_TRUE(check->state().checked);
  check->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_FALSE(toggled[0][0].toBool());
  EXPECT_FALSE(check->state().checked);
}

}  // namespace
