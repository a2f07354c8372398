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
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/home/home_links.h"

class HomeDrafts;
class LanguageUpdates;
class HomeScreen;

// A periodic tick owned by the screen; the returned object is the tick, and destroying it stops it.
using TickSource = std::function<std::unique_ptr<QObject>(std::chrono::milliseconds every, std::function<void()> tick)>;
// The real tick: a timer that the screen starts while it has a reason to tick and can be seen.
std::unique_ptr<QObject> timerTick(std::chrono::milliseconds every, std::function<void()> tick);

struct HomeServices {
  // ---- the screen's clocks ----
  // The reload while meetings are processed ticks on this (tests drive a clock of their own).
  TickSource tickSource = timerTick;
  // After a failed load the screen loads again by itself, first after `first`, then after twice
  // the wait before, at most `most` apart: 5 s, then at most 5 min apart (tests shorten it).
  struct Backoff {
    std::chrono::milliseconds first{std::chrono::seconds(5)};
    std::chrono::milliseconds most{std::chrono::minutes(5)};
  };
  Backoff retryBackoff;
  // Called each time the screen has put the cached list on screen, with its number of meetings.
  // The program leaves it empty; the start-up benchmark's build of the application sets it.
  std::function<void(HomeScreen*, qsizetype meetings)> cachedListShown;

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
  // Asks the minutes language (the current one given); the answer is sent after `updates`' earlier ones.
  std::function<QCoro::Task<>(HomeScreen*, QString current, std::shared_ptr<LanguageUpdates> updates)> askLanguageOnce;
  std::function<QCoro::Task<>(HomeScreen*)> showPrivacyNoteOnce;
  std::function<void(HomeScreen*, int)> widgetPromoMaybeShow;  // with the number of meetings
  std::function<QCoro::Task<>(HomeScreen*)> reportOrphanedRecording;

  // ---- reminders and nudges ----
  std::function<void(HomeScreen*, int)> syncNudges;  // with the number of meetings plus drafts
  std::function<void(HomeScreen*)> syncCalendarReminders;

  // ---- the update and meeting-application strip ----
  // The strip for a screen in normal mode, or null when there is none; `onRecord` is its Record.
  std::function<QWidget*(HomeScreen*, std::function<void()> onRecord)> desktopBanner;
};

// The services as the application ships them.
HomeServices shippedHomeServices();
