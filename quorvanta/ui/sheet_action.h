#pragma once
// One entry of an action sheet: an icon, a title, an optional subtitle and the value that the
// sheet answers when the entry is chosen. Every action sheet of the app takes a list of these;
// the value is of the caller's own type (usually an enum of the sheet's choices).
//
// Usage:
//   enum class RowChoice { Edit, Delete };
//   QList<ui::SheetAction<RowChoice>> actions{
//       {ui::Icon::Edit, tr("Edit"), {}, RowChoice::Edit},
//       {ui::Icon::Delete, tr("Delete"), {}, RowChoice::Delete, ui::ActionTone::Destructive}};

#include <QString>

#include "ui/icons.h"

namespace ui {

enum class ActionTone {
  Plain,
  Accent,       // the icon in the accent colour
  Destructive,  // the icon and the title in the error colour
};

template <typename T>
struct SheetAction {
  using Tone = ActionTone;
  Icon icon = Icon::None;
  QString title;
  QString subtitle;  // none when empty
  T value{};
  Tone tone = Tone::Plain;
};

}  // namespace ui
