#pragma once
// Sheets the home screen shows once: the privacy note (settings' privacy_sheet.h), the question of
// the minutes language on a fresh account, the record-widget promotion (the kit's promotion sheet),
// and the report of a recording that did not stop cleanly. Each one-time flag is set before its sheet
// shows, so a sheet never comes back, even when the program ends while it is open.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/account_profile.h"
#include "core/async.h"
#include "core/bound_task.h"

#include "features/settings/privacy_sheet.h"

class Api;
class QWidget;

// The minutes-language updates of one chain of the home screen's prompts (the default it sends
// for an account that has none, then the answer to the question): each goes to the service once
// the one sent before it has ended, so the service keeps the last one given. A failed update is
// left: the question or settings send the language again.
class LanguageUpdates {
 public:
  explicit LanguageUpdates(Api& api);
  void send(QString language);

 private:
  Api* _api;
  Completer<bool> _previousEnded;
};

// The privacy note, the first time only.
QCoro::Task<> showPrivacyNoteOnce(QWidget* anchor);
// Asks the minutes language once; a pick is stored and sent to the service after the updates
// sent before it in `updates` (none given: a sequence of its own, sent at once).
QCoro::Task<> askLanguageOnce(QWidget* anchor, QString current, std::shared_ptr<LanguageUpdates> updates = nullptr);

class WidgetPromo {
 public:
  // The record-widget promotion, once, from the second meeting on.
  static QCoro::Task<> maybeShow(QWidget* anchor, int meetings);
  // The note-to-self widget promotion (the self space's self_widget_sheet.h), whenever the self space asks.
  static QCoro::Task<> showSelf(QWidget* anchor);
  // Whether a promotion sheet is open now.
  static bool showing();
};

// Reports a recording that the last run did not stop cleanly (a client event) and tells the user
// whether what it captured can still be sent.
QCoro::Task<> reportOrphanedRecording(QWidget* anchor);

// The one-time sheets as the home screen shows them, over `anchor`. None of them fails. Tests give
// their own, to watch them asked for or to hold one back.
class HomeSheets {
 public:
  virtual ~HomeSheets() = default;
  virtual QCoro::Task<> askLanguage(QWidget* anchor, QString current, std::shared_ptr<LanguageUpdates> updates) {
    return askLanguageOnce(anchor, std::move(current), std::move(updates));
  }
  virtual QCoro::Task<> privacyNote(QWidget* anchor) { return showPrivacyNoteOnce(anchor); }
  virtual QCoro::Task<> widgetPromo(QWidget* anchor, int meetings) { return WidgetPromo::maybeShow(anchor, meetings); }
  virtual QCoro::Task<> reportOrphan(QWidget* anchor) { return reportOrphanedRecording(anchor); }
};

// When the home screen shows its one-time sheets: the prompts after a load (the minutes language
// for an account that has none, then the privacy note), the widget promotion once meetings are
// listed, and the report of an orphaned recording at the start. The sheets rise over the home
// screen only: while a page is open above it (a recording), each waits until home shows again.
// What it starts ends with the screen.
class OneTimeSheets : public QObject {
  Q_OBJECT

 public:
  OneTimeSheets(QWidget* screen, std::shared_ptr<HomeSheets> sheets);

  // A load answered with `account` (none when it could not be read); `firstRun` when it listed
  // nothing at all. One chain of prompts at a time: overlapping loads never start a second one.
  void loaded(const std::optional<qv::AccountProfile>& account, bool firstRun);
  // A load listed `meetings` meetings.
  void listed(int meetings);
  void reportOrphan();

 private:
  BoundTask<> _prompts(bool askLanguage);
  BoundTask<> _promo(int meetings);
  // Completes once no page stands above the home screen (at once when none does).
  BoundTask<> _whenOnTop();

  QWidget* _screen;
  std::shared_ptr<HomeSheets> _sheets;
  bool _promptsRunning = false;
};
