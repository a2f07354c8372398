#include "features/home/home_services.h"

#include "features/home/desktop_update.h"
#include "features/home/selection_actions.h"

namespace {

QCoro::Task<> nothing() { co_return; }

HomeServices shipped() {
  HomeServices s;
  s.pendingDrafts = []() -> QCoro::Task<QStringList> { co_return QStringList{}; };
  s.autoRetryDrafts = [](HomeScreen*, QStringList) {};
  s.importFiles = [](HomeScreen*) { return nothing(); };
  s.onSharedFiles = [](HomeScreen*) { return nothing(); };
  s.resumePendingImports = [](HomeScreen*) { return nothing(); };
  s.onLink = [](HomeScreen*, QString) {};
  s.drainQueuedLinks = [](HomeScreen*) {};
  s.routePush = [](HomeScreen*, QJsonObject) {};
  s.initPushTaps = [](HomeScreen*) {};
  s.notifierLaunchPayload = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  s.initQuickActions = [](HomeScreen*) {};
  s.askLanguageOnce = [](HomeScreen*, QString) { return nothing(); };
  s.showPrivacyNoteOnce = [](HomeScreen*) { return nothing(); };
  s.widgetPromoMaybeShow = [](HomeScreen*, int) {};
  s.reportOrphanedRecording = [](HomeScreen*) { return nothing(); };
  s.moveReadyMeetingsToPhone = [](HomeScreen*, QList<QJsonObject>) {};
  s.syncNudges = [](int) {};
  s.syncCalendarReminders = [] {};
  s.exportSelected = exportSelectedMeetings;
  s.moveSelected = moveSelectedMeetings;
  s.deleteSelected = deleteSelectedMeetings;
  s.desktopBanner = [](HomeScreen*, std::function<void()> onRecord) -> QWidget* {
    return new DesktopBanner(std::move(onRecord));
  };
  return s;
}

}  // namespace

HomeServices& homeServices() {
  static HomeServices services = shipped();
  return services;
}

void resetHomeServices() { homeServices() = shipped(); }
