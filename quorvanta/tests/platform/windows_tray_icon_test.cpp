// The icon of the program in the notification area, run under wine: the program's own icon from
// its resources, at the sizes the notification area and its menu draw, never the shell's generic
// picture of a file.
#include "platform/notifier_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSystemTrayIcon>

namespace {

int g_warnings = 0;

TEST(NotificationAreaIcon, IsTheProgramsOwnAtEverySizeWithoutAWarning) {
  int argc = 1;
  char name[] = "windows_tray_icon_test";
  char* argv[] = {name, nullptr};
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg) ++g_warnings;
    fprintf(stderr, "%s\n", qPrintable(message));
  });
  QApplication app(argc, argv);
  const int before = g_warnings;
  const QIcon icon = appTrayIcon()->icon();
  ASSERT_FALSE(icon.isNull());
  for (const int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    // The program's icon is a teal square with a white ring and a red dot: teal by its edge, red
    // at its middle.
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor edge = image.pixelColor(size / 8, size / 2), middle = image.pixelColor(size / 2, size / 2);
    EXPECT_EQ(edge.name().toStdString(), "#0f766e");
    EXPECT_GT(middle.red(), 200) << middle.name().toStdString();
    EXPECT_LT(middle.green(), 80) << middle.name().toStdString();
  }
  EXPECT_EQ(g_warnings, before);
}

}  // namespace
