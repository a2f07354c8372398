/*
 * Starts the probe program named by QV_PROBE_HOST as a child process and judges it from outside,
 * by its exit code and what it printed. Output is compared as a whole list of lines, so an extra,
 * missing or reordered line fails the test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "test_time.h"

namespace {

struct ProgramRun {
  int exitCode = -1;
  QString out, err;
};

// A time-out marks the test failed but still returns what was printed, which then shows how far
// the program came.
ProgramRun runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(qvtest::scaled(30000))) << "the program did not end";
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QString probeHost() { return qEnvironmentVariable("QV_PROBE_HOST"); }

}  // namespace

// The second argument has a space and a non-ASCII letter, and must arrive as one. The expected
// place needs a screen with at least 470x910 available from 0,0; on a smaller one the host moves
// or cuts the window.
TEST(HostStartup, LoadsTheAppAfterRegistrationShowsTheWindowAtTheFirstFrameAndExitsZero) {
  ProgramRun run = runProgram(probeHost(), {"quorvanta://record?mode=self", "zwei Wörter"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  const QStringList expected = {
      "registered",
      "entry: [quorvanta://record?mode=self] [zwei Wörter]",
      "plugin: pong",
      "shown: Quorvanta 10,10 460x900",
  };
  EXPECT_EQ(lines, expected) << run.out.toStdString();
}

TEST(HostStartup, ExitsOneWhenTheAppLibraryIsMissing) {
  QTemporaryDir dir;
  // Alone in an empty folder, the copy has no data folder beside it to load the application from.
  const QString copy = QDir(dir.path()).filePath("quorvanta");
  ASSERT_TRUE(QFile::copy(probeHost(), copy));
  QFile::setPermissions(copy, QFile::permissions(probeHost()));
  ProgramRun run = runProgram(copy, {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("Failed to create view controller.\n")) << run.err.toStdString();
  // The host returns 1 before it calls the registration function, so this line must not appear.
  EXPECT_FALSE(run.out.contains("registered"));
}

// The application may keep the program running when the user closes its window (reminders are
// waiting): the window is hidden, not closed, and comes back when brought forward; a close that
// the application lets through ends the program as before.
TEST(HostStartup, AWindowClosedWhileTheAppKeepsRunningIsHiddenAndComesBack) {
  // The probe's close filter holds back the first close only. This mode prints no "entry:" line.
  ProgramRun run = runProgram(probeHost(), {"stay"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  const QStringList expected = {
      "registered",
      "first close: hidden, running",
      "brought forward: shown",
      "second close: hidden",
  };
  EXPECT_EQ(lines, expected) << run.out.toStdString();
}
