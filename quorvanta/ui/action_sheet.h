#pragma once
// The action sheet: a bottom sheet of actions (icon, title, optional subtitle), each a row that
// Tab reaches and Enter, Space or a click chooses, under an optional heading or header of the
// caller's own. It answers the chosen action's value, or none when it is dismissed.
//
// Usage:
//   const auto chosen = co_await ui::pickAction(this, actions, {texts->shareToWhichTeam()});
//   if (!chosen || !mounted(self)) co_return;

#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "ui/sheet_action.h"

class QWidget;

namespace ui {

// What stands above the actions: a bold line (plain text) that also names the sheet, or a widget
// of the caller's own (which the sheet then owns), or neither, with a name for assistive
// technology.
struct ActionSheetTop {
  ActionSheetTop() = default;
  ActionSheetTop(QString heading) : heading(std::move(heading)) {}  // NOLINT: {text} reads as a heading
  static ActionSheetTop withHeader(QWidget* header) {
    ActionSheetTop top;
    top.header = header;
    return top;
  }
  static ActionSheetTop named(QString name) {
    ActionSheetTop top;
    top.name = std::move(name);
    return top;
  }

  QString heading;  // none when empty
  QWidget* header = nullptr;
  QString name;
};

// Opens the sheet over `anchor`'s window.
QCoro::Task<std::optional<QString>> pickAction(QWidget* anchor, QList<SheetAction> actions, ActionSheetTop top = {});

// A dialog with one text field: the field's text trimmed when saved, none when cancelled.
QCoro::Task<std::optional<QString>> askLine(QWidget* anchor, QString title, QString initial, QString placeholder,
                                            QString cancelText, QString saveText, bool email = false);

}  // namespace ui
