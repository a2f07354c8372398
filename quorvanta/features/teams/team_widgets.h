#pragma once
// Small widgets that the teams list and a team's pages share.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

#include "ui/icons.h"

class QLabel;
class QWidget;
namespace ui {
class RefreshArea;
}

// A circle tinted with the accent colour, holding an icon or, when given, a letter.
QLabel* tintedBadge(ui::Icon icon, int size, const QString& letter = {});
