// The program's main window on an X display (Xvfb, no window manager): on a display that holds it,
// exactly where and as large as asked; on a smaller one, cut to the screen's available height and
// moved so that all of it is there. A panel is announced as a desktop announces it (_NET_WORKAREA).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "test_time.h"

TEST(HostWindowPlacement, TheWindowOpensWhollyInTheAvailableArea) {
  struct Case {
    const char* screen;
    const char* workArea;  // x,y,width,height; empty: the whole screen
    const char* shown;
  } cases[] = {
      {"1920x1200", "", "shown: Quorvanta 10,10 460x900"},
      {"1024x700", "", "shown: Quorvanta 10,0 460x700"},
      {"1024x700", "0,40,1024,660", "shown: Quorvanta 10,40 460x660"},  // a panel along the top
  };
  // The root window's properties last only while a client is connected, unless the server keeps them.
  const QString start = QStringLiteral(
      "if [ -n \"$1\" ]; then\n"
      "  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA \"$1\" || exit 2\n"
      "  xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA || exit 2\n"
      "fi\n"
      "exec \"$2\"");
  for (const Case& c : cases) {
    const QString what = QString("%1 %2").arg(c.screen, c.workArea);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    // Tests run side by side: each run looks for a free display from a number of its own.
    const QString firstDisplay = QString::number(200 + QCoreApplication::applicationPid() % 500);
    process.start("xvfb-run", {"-a", "-n", firstDisplay, "-s", QString("-noreset -screen 0 %1x24").arg(c.screen),
                               "bash", "-c", start, "start", c.workArea, qEnvironmentVariable("QV_PROBE_HOST")});
    ASSERT_TRUE(process.waitForFinished(qvtest::scaled(30000))) << what.toStdString() << ": the program did not end";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << what.toStdString() << ": " << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.split('\n').contains(c.shown)) << what.toStdString() << ":\n" << out.toStdString();
  }
}
