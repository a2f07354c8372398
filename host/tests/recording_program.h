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

// Records into `wav` for `ms`, then calls `end` and waits for the program to end. Answers the
// seconds from the report that capture runs to the end, or -1 when it did not record or end.
template <typename End>
double recordThen(QProcess& program, const QString& wav, int ms, End end) {
  if (!startRecording(program, wav)) return -1;
  QElapsedTimer recorded;
  recorded.start();
  QThread::msleep(static_cast<unsigned long>(ms));
  end();
  const double seconds = recorded.elapsed() / 1000.0;
  return program.waitForFinished(qvtest::scaled(15000)) ? seconds : -1;
}

// Records into `wav` for `ms`, then ends the program at once, with nothing run on its side: a
// crash or the task manager (SIGKILL on Linux, TerminateProcess on Windows).
inline double recordThenKill(QProcess& program, const QString& wav, int ms) {
  return recordThen(program, wav, ms, [&] { program.kill(); });
}

#ifndef _WIN32
// Records into `wav` for `ms`, then sends `signal` (see recordThen).
inline double recordThenSignal(QProcess& program, const QString& wav, int ms, int signal) {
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
