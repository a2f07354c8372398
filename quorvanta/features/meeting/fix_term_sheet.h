#pragma once
// The sheet that replaces a misheard term everywhere in a meeting.

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// Completes with the number of replacements made: 0 when dismissed or nothing was replaced.
QCoro::Task<int> showFixTermSheet(QWidget* page, QString meetingId);
