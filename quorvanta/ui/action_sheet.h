#pragma once
// The action sheet: a bottom sheet of actions (icon, title, optional subtitle), each a row that
// Tab reaches and Enter, Space or a click chooses, under an optional heading or header of the
// caller's own. It answers the chosen action's value, or none when it is dismissed.
//
// Usage (in a BoundTask of the screen, which ends at the co_await when the screen has gone):
//   const std::optional<TeamChoice> chosen = co_await ui::pickAction(this, actions, {texts->shareToWhichTeam()});
//   if (!chosen) co_return;

#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "ui/sheet_action.h"

class QWidget;

namespace ui {

// An action row's measures: its height with one line and with a subtitle, the width it asks
// for, its icon's start and size, the texts' start after the icon and their end, the gap between
// title and subtitle, and the focus outline (width, inset, corners).
struct ActionRowStyle {
  int height;
  int heightTwoLines;
  int width;
  int padding;
  int iconSize;
  int iconGap;
  int lineGap;
  qreal focusWidth;
  qreal focusInset;
  qreal focusRadius;
};

namespace st {
inline constexpr ActionRowStyle actionRow{.height = 56,
                                          .heightTwoLines = 72,
                                          .width = 320,
                                          .padding = 24,
                                          .iconSize = 24,
                                          .iconGap = 24,
                                          .lineGap = 2,
                                          .focusWidth = 2,
                                          .focusInset = 2,
                                          .focusRadius = 6};
}  // namespace st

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

// Opens the sheet of `actions` over `anchor`'s window; answers the index of the chosen one.
QCoro::Task<std::optional<qsizetype>> pickActionAt(QWidget* anchor, QList<SheetAction<qsizetype>> actions,
                                                   ActionSheetTop top = {});

// Opens the sheet over `anchor`'s window; answers the chosen action's value.
template <typename T>
QCoro::Task<std::optional<T>> pickAction(QWidget* anchor, QList<SheetAction<T>> actions, ActionSheetTop top = {}) {
  QList<SheetAction<qsizetype>> rows;
  rows.reserve(actions.size());
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const SheetAction<T>& a = actions[i];
    rows.append({a.icon, a.title, a.subtitle, i, a.tone});
  }
  const std::optional<qsizetype> chosen = co_await pickActionAt(anchor, std::move(rows), std::move(top));
  if (!chosen) co_return std::nullopt;
  co_return actions[*chosen].value;
}

// A dialog with one text field: the field's text trimmed when saved, none when cancelled.
QCoro::Task<std::optional<QString>> askLine(QWidget* anchor, QString title, QString initial, QString placeholder,
                                            QString cancelText, QString saveText, bool email = false);

}  // namespace ui
