// The end of the session while the program records: the signal that a logout, a shutdown or a
// terminal sends closes the program the normal way, and the recording is finished into its WAV.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

QString probeHost() { return qEnvironmentVariable("QV_PROBE_HOST"); }

// Seconds of audio in the WAV file's data chunk (16 kHz, 16-bit mono), or -1 without one.
double wavSeconds(const QString& path) {
  QFile wav(path);
  if (!wav.open(QIODevice::ReadOnly)) return -1;
  const QByteArray header = wav.read(44);
  if (header.size() < 44 || !header.startsWith("RIFF") || header.mid(36, 4) != "data") return -1;
  const auto* size = reinterpret_cast<const uchar*>(header.constData() + 40);
  const quint32 bytes = size[0] | size[1] << 8 | size[2] << 16 | quint32(size[3]) << 24;
  if (wav.size() != 44 + qint64(bytes)) return -1;
  return bytes / 32000.0;
}

}  // namespace

TEST(SessionEnd, ASignalToEndTheSessionLeavesAFinishedRecording) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QTemporaryDir folder;
    const QString wav = folder.filePath("1718000000000.wav");
    QProcess program;
    program.start(probeHost(), {"record", wav});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("recording") && waited.elapsed() < 15000) {
      program.waitForReadyRead(100);
      out += program.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("\nrecording") || out.startsWith("recording")) << out.toStdString();
    QElapsedTimer recorded;
    recorded.start();
    QThread::msleep(1500);
    ::kill(static_cast<pid_t>(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(15000)) << "the program did not end";
    const double sent = recorded.elapsed() / 1000.0;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    const double seconds = wavSeconds(wav);
    EXPECT_GT(seconds, sent - 1.0) << "recorded for " << sent << " s";
    EXPECT_LT(seconds, sent + 1.0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"1718000000000.wav"}) << "tracks removed";
  }
}
