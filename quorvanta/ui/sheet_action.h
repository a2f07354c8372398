#pragma once
// One entry of an action sheet: an icon, a title, an optional subtitle and the value that the
// sheet answers when the entry is chosen. Every action sheet of the app takes a list of these.
//
// Usage:
//   QList<ui::SheetAction> actions{
//       {ui::Icon::Edit, tr("Edit"), {}, QStringLiteral("edit")},
//       {ui::Icon::Delete, tr("Delete"), {}, QStringLiteral("delete"), ui::SheetAction::Tone::Destructive}};

#include <QString>

#include "ui/icons.h"

namespace ui {

struct SheetAction {
  enum class Tone {
    Plain,
    Accent,       // the icon in the accent colour
    Destructive,  // the icon and the title in the error colour
  };
  Icon icon = Icon::None;
  QString title;
  QString subtitle;  // none when empty
  QString value;
  Tone tone = Tone::Plain;
};

}  // namespace ui
