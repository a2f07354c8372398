// The program's main window on an X display (Xvfb, no window manager, so the available area is the
// whole screen): on a display that holds it, exactly where and as large as asked; on a smaller one,
// cut to the screen's height and moved up so that all of it is on the screen.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "test_time.h"

TEST(HostWindowPlacement, TheWindowOpensWhollyOnTheScreen) {
  struct Case {
    const char* screen;
    const char* shown;
  } cases[] = {
      {"1920x1200", "shown: Quorvanta 10,10 460x900"},
      {"1024x700", "shown: Quorvanta 10,0 460x700"},
  };
  for (const Case& c : cases) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    // Tests run side by side: each run looks for a free display from a number of its own.
    const QString firstDisplay = QString::number(200 + QCoreApplication::applicationPid() % 500);
    process.start("xvfb-run", {"-a", "-n", firstDisplay, "-s", QString("-screen 0 %1x24").arg(c.screen),
                               qEnvironmentVariable("QV_PROBE_HOST")});
    ASSERT_TRUE(process.waitForFinished(qvtest::scaled(30000))) << c.screen << ": the program did not end";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << c.screen << ": " << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.split('\n').contains(c.shown)) << c.screen << ":\n" << out.toStdString();
  }
}
