#include "platform/notifier_area.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

bool g_kept = false;

// The icon the notification area shows: the app's window icon, else the program's own, else the
// style's information icon (the system shows no icon that is empty).
QIcon trayIcon() {
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = QFileIconProvider().icon(QFileInfo(QCoreApplication::applicationFilePath()));
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
  return icon;
}

}  // namespace

QSystemTrayIcon* appTrayIcon() {
  static QSystemTrayIcon* icon = nullptr;
  if (!icon) {
    icon = new QSystemTrayIcon(trayIcon(), QCoreApplication::instance());
    icon->setToolTip(QStringLiteral("Quorvanta"));
  }
  return icon;
}

void keepAppTrayIcon() {
  g_kept = true;
  appTrayIcon()->show();
}

void releaseAppTrayIcon() {
  QSystemTrayIcon* icon = appTrayIcon();
  icon->setToolTip(QStringLiteral("Quorvanta"));
  if (!g_kept) icon->hide();
}
