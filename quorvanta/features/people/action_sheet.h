#pragma once
// The small bottom sheets of the people feature: a list of actions (icon, title, subtitle) under an
// optional header, answering the chosen action's value; and a dialog that asks for one line.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

#include "ui/sheet_action.h"

class QWidget;

// Opens the sheet over `anchor`'s window; the chosen action's value, or none when dismissed.
// `header` (optional) is shown above the actions; the sheet owns it. `name` names a sheet without a
// header for assistive technology.
QCoro::Task<std::optional<QString>> pickSheetAction(QWidget* anchor, QWidget* header, QList<ui::SheetAction> actions,
                                                    QString name = {});

// A dialog with one text field: the field's text trimmed when saved, none when cancelled.
QCoro::Task<std::optional<QString>> askLine(QWidget* anchor, QString title, QString initial, QString placeholder,
                                            QString cancelText, QString saveText, bool email = false);
