#pragma once
// The whole widget kit in one include.
//
// Usage:
//   #include "ui/kit.h"
//   ui::Theme::install();   // once, at start-up
//   then: ui::Button, ui::IconButton, ui::Switch, ui::Chip, ui::ChipRow, ui::Card, ui::Divider, ui::BottomSheet,
//   ui::Dialog, ui::confirm, ui::askText, ui::popupMenu, ui::showMessage, ui::ProgressRing, ui::ProgressBar, ui::AppBar,
//   ui::RefreshArea, ui::Tabs, ui::TextField, ui::setTextIfChanged, ui::LevelMeter, ui::label,
//   ui::drawText, ui::followTextDirection,
//   ui::icon, ui::metrics — each header shows its own usage.

#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/chips.h"
#include "ui/icons.h"
#include "ui/keyboard.h"
#include "ui/level_meter.h"
#include "ui/message_bar.h"
#include "ui/metrics.h"
#include "ui/overlay.h"
#include "ui/page_frame.h"
#include "ui/popup_menu.h"
#include "ui/progress.h"
#include "ui/refresh_area.h"
#include "ui/tabs.h"
#include "ui/text_direction.h"
#include "ui/text_field.h"
#include "ui/theme.h"
