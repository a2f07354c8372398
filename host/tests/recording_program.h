#pragma once
// For tests that record with the probe program (the program's start-up with the capture plugin
// on the synthetic device; on Windows the app tests' recorder; QV_PROBE_HOST names it): starting
// it on a WAV path, ending it, and reading how much audio a finished WAV holds.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#ifndef _WIN32
#include <signal.h>
#endif

#include "test_time.h"

namespace recording_program {

// Starts the probe program recording into `wav`; true once it reports that capture runs.
inline bool startRecording(QProcess& program, const QString& wav) {
  program.start(qEnvironmentVariable("QV_PROBE_HOST"), {QStringLiteral("record"), wav});
  if (!program.waitForStarted()) return false;
  QByteArray out;
  QElapsedTimer waited;
  waited.start();
  while (!out.contains("recording\n") && waited.elapsed() < qvtest::scaled(15000)) {
    program.waitForReadyRead(50);
    out += program.readAllStandardOutput();
  }
  return out.contains("recording\n") && !out.contains("not recording");
}

// How long a recording went, as seen from outside the program. Its time line begins after the
// program starts and before it reports that capture runs, and ends by the time the program has
// ended: `atLeast` counts from the report to the call that ends it, `atMost` from before the start
// until the program had ended. Both hold however late a loaded machine runs either side. -1 when
// the program did not record or did not end.
struct Recorded {
  double atLeast = -1;
  double atMost = -1;
};

// Records into `wav` for `ms`, then calls `end` and waits for the program to end.
template <typename End>
Recorded recordThen(QProcess& program, const QString& wav, int ms, End end) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  if (!startRecording(program, wav)) return {};
  QElapsedTimer sinceReport;
  sinceReport.start();
  QThread::msleep(static_cast<unsigned long>(ms));
  const double atLeast = sinceReport.elapsed() / 1000.0;
  end();
  if (!program.waitForFinished(qvtest::scaled(15000))) return {};
  return {atLeast, sinceStart.elapsed() / 1000.0};
}

// Records into `wav` for `ms`, then ends the program at once, with nothing run on its side: a
// crash or the task manager (SIGKILL on Linux, TerminateProcess on Windows).
inline Recorded recordThenKill(QProcess& program, const QString& wav, int ms) {
  return recordThen(program, wav, ms, [&] { program.kill(); });
}

#ifndef _WIN32
// Records into `wav` for `ms`, then sends `signal` (see recordThen).
inline Recorded recordThenSignal(QProcess& program, const QString& wav, int ms, int signal) {
  return recordThen(program, wav, ms, [&] { ::kill(static_cast<pid_t>(program.processId()), signal); });
}
#endif

// Seconds of audio in a WAV file whose header matches its size (16 kHz, 16-bit mono), else -1.
inline double wavSeconds(const QString& path) {
  QFile wav(path);
  if (!wav.open(QIODevice::ReadOnly)) return -1;
  const QByteArray header = wav.read(44);
  if (header.size() < 44 || !header.startsWith("RIFF") || header.mid(36, 4) != "data") return -1;
  const auto* size = reinterpret_cast<const uchar*>(header.constData() + 40);
  const quint32 bytes = size[0] | size[1] << 8 | size[2] << 16 | quint32(size[3]) << 24;
  if (wav.size() != 44 + qint64(bytes)) return -1;
  return bytes / 32000.0;
}

}  // namespace recording_program
