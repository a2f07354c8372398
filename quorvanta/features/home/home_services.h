#pragma once
// The work that the home screen starts but that lives elsewhere: unsent drafts, imports, deep
// links and notification routes, the local-only move, reminders, nudges, one-time sheets, the
// selection's actions and the update strip. The screen reaches each through one entry of
// homeServices(); an entry that nobody has filled in yet does nothing. Tests replace entries to
// watch the screen call them.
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

#include "api/models/meeting.h"
#include "features/home/home_links.h"

class HomeScreen;

struct HomeServices {
  // ---- unsent drafts ----
  // The main files of the unsent recordings, newest first.
  std::function<QCoro::Task<QStringList>()> pendingDrafts;
  // Retries the drafts once each in this screen's life (not awaited by the load).
  std::function<void(HomeScreen*, QStringList)> autoRetryDrafts;
  // A tap on a draft's row: uploads it again.
  std::function<QCoro::Task<>(HomeScreen*, QString)> retryDraft;
  // The delete button of a draft the service refused: asks, then deletes its files.
  std::function<QCoro::Task<>(HomeScreen*, QString)> deleteDraft;

  // ---- imports and shared files ----
  std::function<QCoro::Task<>(HomeScreen*)> importFiles;  // the import button
  std::function<QCoro::Task<>(HomeScreen*)> onSharedFiles;
  std::function<QCoro::Task<>(HomeScreen*)> resumePendingImports;

  // ---- links, notification routes, quick actions ----
  std::function<void(HomeScreen*, QString)> onLink;
  std::function<void(HomeScreen*)> drainQueuedLinks;  // the links of pendingLinks
  std::function<void(HomeScreen*, RoutePayload)> routePush;
  std::function<void(HomeScreen*)> initPushTaps;
  std::function<QCoro::Task<std::optional<QString>>()> notifierLaunchPayload;
  std::function<void(HomeScreen*)> initQuickActions;

  // ---- one-time sheets ----
  std::function<QCoro::Task<>(HomeScreen*, QString)> askLanguageOnce;
  std::function<QCoro::Task<>(HomeScreen*)> showPrivacyNoteOnce;
  std::function<void(HomeScreen*, int)> widgetPromoMaybeShow;  // with the number of meetings
  std::function<QCoro::Task<>(HomeScreen*)> reportOrphanedRecording;

  // ---- meetings kept only on this computer ----
  std::function<void(HomeScreen*, QList<MeetingSummary>)> moveReadyMeetingsToPhone;

  // ---- reminders and nudges ----
  std::function<void(int)> syncNudges;  // with the number of meetings plus drafts
  std::function<void()> syncCalendarReminders;

  // ---- selection actions ----
  std::function<QCoro::Task<>(HomeScreen*)> exportSelected;
  std::function<QCoro::Task<>(HomeScreen*)> moveSelected;
  std::function<QCoro::Task<>(HomeScreen*)> deleteSelected;

  // ---- the update and meeting-application strip ----
  // The strip for a screen in normal mode, or null when there is none; `onRecord` is its Record.
  std::function<QWidget*(HomeScreen*, std::function<void()> onRecord)> desktopBanner;
};

// The services in use; every entry is set (to one that does nothing when not built yet).
HomeServices& homeServices();
// Puts back the entries as the application ships them (tests).
void resetHomeServices();
