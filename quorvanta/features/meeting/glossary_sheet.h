#pragma once
// The user's glossary: terms the service spells as given.

#include <QStringList>

#include <qcoro/qcorotask.h>

class QWidget;

// Opens the sheet over `page` with the user's `terms`; every change is saved at once. Completes
// when the sheet closes.
QCoro::Task<> showGlossarySheet(QWidget* page, QStringList terms);
