#pragma once
// What a home screen is given for the work that it starts but that lives elsewhere: where its
// unsent drafts are read from and how they are sent by themselves, the file picker of its
// imports, deep links and notification routes, the one-time sheets, reminders and nudges, and
// the update strip. The application gives every screen shippedHomeServices(); tests give a
// screen their own, to watch it call them or to hold one back.
//
// Entries that show a one-time sheet test and set their flag before their first await, so two
// overlapping loads never open a sheet twice.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/home/home_links.h"

class HomeDrafts;
class HomeScreen;

struct HomeServices {
  // ---- unsent drafts and imports ----
  // The main files of the unsent recordings, newest first.
  std::function<QCoro::Task<QStringList>()> pendingDrafts;
  // Sends the drafts of a load by themselves (not awaited by the load).
  std::function<void(HomeDrafts*, QStringList)> autoRetryDrafts;
  // Picks the files the import button imports.
  std::function<QCoro::Task<QStringList>(QWidget* anchor, QStringList extensions)> pickAudioFiles;

  // ---- links, notification routes, quick actions ----
  std::function<void(HomeScreen*, QString)> onLink;
  std::function<void(HomeScreen*)> drainQueuedLinks;  // the links of pendingLinks
  std::function<void(HomeScreen*, RoutePayload)> routePush;
  // Sends the taps on notifications to `route` from now on.
  std::function<void(HomeScreen*, std::function<void(RoutePayload)> route)> initPushTaps;
  std::function<QCoro::Task<std::optional<QString>>()> notifierLaunchPayload;
  std::function<void(HomeScreen*)> initQuickActions;
  std::function<void(HomeScreen*)> closePagesAbove;

  // ---- one-time sheets ----
  std::function<QCoro::Task<>(HomeScreen*, QString)> askLanguageOnce;
  std::function<QCoro::Task<>(HomeScreen*)> showPrivacyNoteOnce;
  std::function<void(HomeScreen*, int)> widgetPromoMaybeShow;  // with the number of meetings
  std::function<QCoro::Task<>(HomeScreen*)> reportOrphanedRecording;

  // ---- reminders and nudges ----
  std::function<void(int)> syncNudges;  // with the number of meetings plus drafts
  std::function<void(HomeScreen*)> syncCalendarReminders;

  // ---- the update and meeting-application strip ----
  // The strip for a screen in normal mode, or null when there is none; `onRecord` is its Record.
  std::function<QWidget*(HomeScreen*, std::function<void()> onRecord)> desktopBanner;
};

// The services as the application ships them.
HomeServices shippedHomeServices();
