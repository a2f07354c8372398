#pragma once
// Sheets the home screen shows once: the privacy note (privacy_sheet.h), the question of the
// minutes language on a fresh account, the record-widget promotion (widget_promo_sheet.h), and the
// report of a recording that did not stop cleanly. Each one-time flag is set before its sheet
// shows, so a sheet never comes back, even when the program ends while it is open.

#include <QString>

#include <qcoro/qcorotask.h>

#include "features/home/privacy_sheet.h"

class HomeScreen;
class QWidget;

// The privacy note, the first time only.
QCoro::Task<> showPrivacyNoteOnce(QWidget* anchor);
// Asks the minutes language once; a pick is stored and sent to the service.
QCoro::Task<> askLanguageOnce(HomeScreen* screen, QString current);

class WidgetPromo {
 public:
  // The record-widget promotion, once, from the second meeting on.
  static QCoro::Task<> maybeShow(QWidget* anchor, int meetings);
  // The note-to-self widget promotion (self_widget_sheet.h), whenever the self space asks.
  static QCoro::Task<> showSelf(QWidget* anchor);
  // Whether a promotion sheet is open now.
  static bool showing();
};

// Reports a recording that the last run did not stop cleanly (a client event) and tells the user
// whether what it captured can still be sent.
QCoro::Task<> reportOrphanedRecording(HomeScreen* screen);
