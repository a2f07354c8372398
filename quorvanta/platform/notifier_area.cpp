#include "platform/notifier_area.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QSystemTrayIcon>

#ifdef Q_OS_WIN
#include <QImage>
#include <QPixmap>

#include <windows.h>

#include <string>
#endif

namespace {

bool g_kept = false;

#ifdef Q_OS_WIN
// The program's own icon: the first icon of the running program's resources, the one the system
// shows for the program, at the sizes of the notification area and its menus. Read here rather
// than asked of the shell for the program's file (QFileIconProvider), whose answer under wine is
// no icon that Qt can read, so that the notification area showed a generic picture.
QIcon programIcon() {
  const HMODULE program = GetModuleHandleW(nullptr);
  std::wstring name;
  bool numbered = false;
  WORD number = 0;
  struct First {
    std::wstring* name;
    bool* numbered;
    WORD* number;
  } first{&name, &numbered, &number};
  EnumResourceNamesW(
      program, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
      [](HMODULE, LPCWSTR, LPWSTR found, LONG_PTR into) -> BOOL {
        auto* out = reinterpret_cast<First*>(into);
        if (IS_INTRESOURCE(found)) {
          *out->numbered = true;
          *out->number = LOWORD(reinterpret_cast<ULONG_PTR>(found));
        } else {
          *out->name = found;
        }
        return FALSE;  // the first is the program's
      },
      reinterpret_cast<LONG_PTR>(&first));
  if (!numbered && name.empty()) return {};
  const LPCWSTR resource = numbered ? MAKEINTRESOURCEW(number) : name.c_str();
  QIcon icon;
  for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
    auto* handle = static_cast<HICON>(LoadImageW(program, resource, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (!handle) continue;
    const QImage image = QImage::fromHICON(handle);
    DestroyIcon(handle);
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
#endif

// The icon the notification area shows: the app's window icon, else the program's own, else the
// style's information icon (the system shows no icon that is empty).
QIcon trayIcon() {
  QIcon icon = QApplication::windowIcon();
#ifdef Q_OS_WIN
  if (icon.isNull()) icon = programIcon();
#endif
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
