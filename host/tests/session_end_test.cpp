// The end of the session while the program records: the signal that a logout, a shutdown or a
// terminal sends closes the program the normal way, and the recording is finished into its WAV.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "recording_program.h"

using recording_program::wavSeconds;

TEST(SessionEnd, ASignalToEndTheSessionLeavesAFinishedRecording) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QTemporaryDir folder;
    const QString wav = folder.filePath("1718000000000.wav");
    QProcess program;
    const auto sent = recording_program::recordThenSignal(program, wav, 1500, signal);
    ASSERT_GT(sent.atLeast, 0) << "the program did not record, or did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    const double seconds = wavSeconds(wav);
    EXPECT_GT(seconds, sent.atLeast - 1.0) << "recorded for at least " << sent.atLeast << " s";
    EXPECT_LT(seconds, sent.atMost + 1.0) << "recorded for at most " << sent.atMost << " s";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"1718000000000.wav"}) << "tracks removed";
  }
}
