// Notifications on Windows: the notification area's icon of the app shows each reminder as a
// system notification (a toast on Windows 10 and later, a balloon before). A click on the last
// notification shown opens what it names.
#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QSystemTrayIcon>

#include <stdexcept>

#include "platform/notifier_presenter.h"

namespace {

// The icon the notification area shows: the app's window icon, else the program's own, else the
// style's information icon (the system shows no icon that is empty).
QIcon trayIcon() {
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = QFileIconProvider().icon(QFileInfo(QCoreApplication::applicationFilePath()));
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
  return icon;
}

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
    if (!_tray) {
      _tray = new QSystemTrayIcon(trayIcon(), this);
      _tray->setToolTip(QStringLiteral("Quorvanta"));
      connect(_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!_lastRoute.isNull()) emit activated(_lastRoute);
      });
      _tray->show();
    }
    _lastKey = n.key;
    _lastRoute = n.route;
    _tray->showMessage(n.title, n.body, _tray->icon());
  }

  void withdraw(const QString& key) override {
    // The system keeps no handle of a shown message; a click on a withdrawn one opens nothing.
    if (key != _lastKey) return;
    _lastKey.clear();
    _lastRoute = QString();
  }

 private:
  QSystemTrayIcon* _tray = nullptr;
  QString _lastKey;
  QString _lastRoute;
};

}  // namespace

std::unique_ptr<NotificationPresenter> makeSystemNotificationPresenter() {
  return std::make_unique<TrayNotificationPresenter>();
}
