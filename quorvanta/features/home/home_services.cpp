#include "features/home/home_services.h"

#include <QTimer>

#include "core/async.h"
#include "features/home/desktop_update.h"
#include "features/home/home_drafts.h"
#include "features/home/home_imports.h"
#include "features/home/one_time_sheets.h"

std::unique_ptr<QObject> timerTick(std::chrono::milliseconds every, std::function<void()> tick) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(every);
  QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
  return timer;
}

HomeServices shippedHomeServices() {
  HomeServices s;
  s.pendingDrafts = []() -> QCoro::Task<QStringList> { co_return pendingDrafts(draftsFolder()); };
  s.autoRetryDrafts = [](HomeDrafts* drafts, QStringList listed) {
    spawn(drafts->retryByThemselves(std::move(listed)));
  };
  s.pickAudioFiles = chooseAudioFiles;
  s.sheets = std::make_shared<HomeSheets>();
  s.desktopBanner = [](std::function<void()> onRecord) -> QWidget* { return new DesktopBanner(std::move(onRecord)); };
  return s;
}
