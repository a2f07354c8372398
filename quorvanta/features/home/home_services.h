#pragma once
// What a home screen is given for the work that it starts but that lives elsewhere: its clocks,
// where its unsent drafts are read from and how they are sent by themselves, the file picker of
// its imports, its one-time sheets and the update strip. The application gives every screen
// shippedHomeServices(); tests give a screen their own, to watch it call them or to hold one back.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class HomeDrafts;
class HomeSheets;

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
  std::function<void(QWidget* screen, qsizetype meetings)> cachedListShown;

  // ---- unsent drafts and imports ----
  // The main files of the unsent recordings, newest first.
  std::function<QCoro::Task<QStringList>()> pendingDrafts;
  // Sends the drafts of a load by themselves (not awaited by the load).
  std::function<void(HomeDrafts*, QStringList)> autoRetryDrafts;
  // Picks the files the import button imports.
  std::function<QCoro::Task<QStringList>(QWidget* anchor, QStringList extensions)> pickAudioFiles;

  // ---- one-time sheets ----
  std::shared_ptr<HomeSheets> sheets;

  // ---- the update and meeting-application strip ----
  // The strip for a screen in normal mode, or null when there is none; `onRecord` is its Record.
  std::function<QWidget*(std::function<void()> onRecord)> desktopBanner;
};

// The services as the application ships them.
HomeServices shippedHomeServices();
