#include "features/home/home_services.h"

#include "core/async.h"
#include "features/home/desktop_update.h"
#include "features/home/home_drafts.h"
#include "features/home/home_imports.h"
#include "features/home/home_links.h"
#include "features/home/home_screen.h"
#include "features/home/local_only.h"
#include "features/home/one_time_sheets.h"
#include "features/home/selection_actions.h"
#include "features/settings/settings_screen.h"
#include "platform/notifications.h"

namespace {

HomeServices shipped() {
  HomeServices s;
  s.pendingDrafts = []() -> QCoro::Task<QStringList> { co_return pendingDrafts(draftsFolder()); };
  s.autoRetryDrafts = [](HomeScreen* screen, QStringList drafts) { spawn(autoRetryDrafts(screen, std::move(drafts))); };
  s.retryDraft = [](HomeScreen* screen, QString path) { return retryDraft(screen, std::move(path)); };
  s.deleteDraft = [](HomeScreen* screen, QString path) { return deleteDraft(screen, std::move(path)); };
  s.importFiles = [](HomeScreen* screen) { return importAudio(screen); };
  s.onSharedFiles = [](HomeScreen* screen) { return onSharedFiles(screen); };
  s.resumePendingImports = [](HomeScreen* screen) { return resumePendingImports(screen); };
  s.onLink = [](HomeScreen* screen, QString link) { spawn(onLink(screen, std::move(link))); };
  s.drainQueuedLinks = [](HomeScreen* screen) { spawn(drainQueuedLinks(screen)); };
  s.routePush = [](HomeScreen* screen, RoutePayload payload) { spawn(routePush(screen, std::move(payload))); };
  s.initPushTaps = [](HomeScreen* screen) {
    Push::initTaps([self = QPointer<HomeScreen>(screen)](RoutePayload payload) {
      if (self) homeServices().routePush(self, std::move(payload));
    });
    // A click on a reminder brings the window forward and opens what the reminder names.
    Notifier::setTapHandler([self = QPointer<HomeScreen>(screen)](const QString& route) {
      if (!self) return;
      QWidget* window = self->window();
      window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
      window->raise();
      window->activateWindow();
      homeServices().routePush(self, RoutePayload{.route = route});
    });
  };
  s.notifierLaunchPayload = [] { return Notifier::launchPayload(); };
  s.initQuickActions = [](HomeScreen* screen) { spawn(initQuickActions(screen)); };
  s.askLanguageOnce = [](HomeScreen* screen, QString current) { return askLanguageOnce(screen, std::move(current)); };
  s.showPrivacyNoteOnce = [](HomeScreen* screen) { return showPrivacyNoteOnce(screen); };
  s.widgetPromoMaybeShow = [](HomeScreen* screen, int meetings) {
    spawn([](QPointer<HomeScreen> self, int meetings) -> QCoro::Task<> {
      co_await WidgetPromo::maybeShow(self, meetings);
    }(screen, meetings));
  };
  s.reportOrphanedRecording = [](HomeScreen* screen) { return reportOrphanedRecording(screen); };
  s.moveReadyMeetingsToPhone = [](HomeScreen* screen, QList<MeetingSummary> meetings) {
    spawn(moveReadyMeetingsToPhone(screen, std::move(meetings)));
  };
  s.syncNudges = [](int count) { spawn(syncNudges(count)); };
  s.syncCalendarReminders = [] { spawn(syncCalendarReminders()); };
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
