#pragma once
// The ways out of a feature: to another feature's page or sheet, and to what leaves the app (the
// share chooser, the store's review prompt). One table of typed routes, filled once by the
// application's composition root (app/app_routes.h) and installed on the window; a feature finds
// it from any of its widgets with Routes::of, as it finds its navigator, and never includes the
// feature at the other end. Tests install a table of their own, with recorders where they watch.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "platform/share.h"

class Navigator;
class QWidget;
struct RecordingScreenOptions;
enum class RecordingOutcome;

// Opens a meeting on one of its action items: its index in the minutes' "action_items" (none when
// the task has no whole index: its segment is then found by its words alone) and its task text.
struct TaskFocus {
  std::optional<int> idx;
  QString task;
};

struct Routes {
  // The meeting screen of a meeting on top of the navigator's pages, opened on one of its action
  // items when `focus` is given; completes when it closes.
  std::function<QCoro::Task<>(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focus)> openMeeting;
  // The view of a meeting kept only on this computer (its local record) on top of the navigator's
  // pages; completes when it closes.
  std::function<QCoro::Task<>(Navigator* navigator, QJsonObject meeting)> openLocalMeeting;
  // The settings as a full page; completes when it closes.
  std::function<QCoro::Task<>(Navigator* navigator)> openSettings;
  // The people list as a full page; completes when it closes.
  std::function<QCoro::Task<>(Navigator* navigator)> openPeople;
  // The glossary sheet with the account's terms; completes when it closes.
  std::function<QCoro::Task<>(QWidget* anchor, QStringList terms)> openGlossary;
  // The recorder as a full page (the caller includes the recorder's entry header for the options
  // and the outcome); answers how it closed.
  std::function<QCoro::Task<RecordingOutcome>(Navigator* navigator, const RecordingScreenOptions& options)> record;
  // The sign-in sheet with a reason; completes when it closes.
  std::function<QCoro::Task<>(QWidget* anchor, QString reason)> signIn;
  // Hands a text or files with a subject to the share chooser; completes when it has closed,
  // fails when the hand-over failed.
  std::function<QCoro::Task<>(QWidget* anchor, ShareRequest request)> share;
  // The store's review prompt: whether this platform offers it, and asking for it.
  std::function<QCoro::Task<bool>()> reviewAvailable;
  std::function<QCoro::Task<>()> requestReview;
  // The account is gone (signed out or deleted): the sign-in gate shows again.
  std::function<void()> signedOut;
  // Sends the unsent recordings (their main files) into the account signed in now, telling on
  // `anchor` which one goes; true when every one was delivered.
  std::function<QCoro::Task<bool>(QWidget* anchor, QStringList drafts)> sendDrafts;

  // The table installed on `widget` or the nearest of its parents; for a widget outside every
  // window that has one (a sheet or dialog shown without a parent), the table on the application's
  // window (features/installed.h). Where no window has a table at all (a test that installs none)
  // this says so on the error log and answers a table whose every route fails: its tasks throw
  // std::logic_error, and signedOut only logs.
  static const Routes& of(const QWidget* widget);
  // Installs `routes` on `holder`, for it and every widget inside it (a table installed further
  // in takes precedence); it lives as long as `holder`. Installing again replaces the table.
  static void install(QWidget* holder, Routes routes);
};
