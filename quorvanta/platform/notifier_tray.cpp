// Notifications on Windows: the notification area's icon of the app shows each reminder as a
// system notification (a toast on Windows 10 and later, a balloon before). A click on the last
// notification shown opens what it names.
#include <QSystemTrayIcon>

#include <stdexcept>

#include "platform/notifier_area.h"
#include "platform/notifier_presenter.h"

namespace {

class TrayNotificationPresenter : public NotificationPresenter {
 public:
  QCoro::Task<> start() override {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
      throw NotificationsUnavailable("the system offers no notification area to show notifications in");
    co_return;
  }

  void show(const PresentedNotification& n) override {
    // The icon joins the notification area with the first reminder, and stays while the app runs
    // so that a click on the notification reaches it.
    QSystemTrayIcon* tray = appTrayIcon();
    if (!_connected) {
      _connected = true;
      connect(tray, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!_lastRoute.isNull()) emit activated(_lastRoute);
      });
    }
    keepAppTrayIcon();
    _lastKey = n.key;
    _lastRoute = n.route;
    tray->showMessage(n.title, n.body, tray->icon());
  }

  void withdraw(const QString& key) override {
    // The system keeps no handle of a shown message; a click on a withdrawn one opens nothing.
    if (key != _lastKey) return;
    _lastKey.clear();
    _lastRoute = QString();
  }

 private:
  bool _connected = false;
  QString _lastKey;
  QString _lastRoute;
};

}  // namespace

std::unique_ptr<NotificationPresenter> makeSystemNotificationPresenter() {
  return std::make_unique<TrayNotificationPresenter>();
}
