#pragma once
// The promotion sheet of a desktop widget (the record widget, the note-to-self widget): the
// widget's icon on a tile in the accent colour beside the bold title, the body and "Got it".

#include <QString>

#include <qcoro/qcorotask.h>

#include "ui/icons.h"

class QWidget;

// Shows the promotion; completes when it closes. Nothing shows while another promotion is open.
QCoro::Task<> showWidgetPromo(QWidget* anchor, ui::Icon icon, QString title, QString body);
// Whether a promotion sheet is open now.
bool widgetPromoShowing();
