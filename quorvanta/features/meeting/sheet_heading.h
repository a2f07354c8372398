#pragma once
// The bold question above the rows of the meeting screen's small choice sheets.

#include <QString>

class QLabel;

QLabel* sheetHeading(const QString& text);
