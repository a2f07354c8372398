#pragma once
// The application's side of the capture channel "com.haldricor.quorvanta/kestrune": starting and
// stopping a recording in the native capture plugin, its recording flag and its input level.
//
// Plugin error answers become CaptureException; queries that only inform (the flag, the level)
// answer false and 0.0 instead. A channel on which nothing answers, or a method the plugin does
// not implement, counts as capture being unavailable.

#include <QString>

#include <exception>
#include <string>

#include <qcoro/qcorotask.h>

// What a capture operation failed of, read once from the plugin's answer code. Decisions are
// taken on it; the message is only shown and logged.
enum class CaptureFailure {
  unknown,            // a code this client does not know
  unsupported,        // "unsupported": nothing answers on the channel
  badArguments,       // "bad_args"
  noRoom,             // "no_room": the disk has no room
  cannotCreateFiles,  // "files_failed": the recording's files could not be created
  device,             // "start_failed": the audio system or a device failed
  noAudio,            // "no_audio": nothing was recorded
  cannotWrite,        // "write_failed": the finished recording could not be written
  notRecording,       // "not_recording"
  recordingRunning,   // "recording_running": those are the running recording's tracks
  unfinishedMix,      // "mix_unfinished": a mixdown into the tracks' own space was cut short and
                      // what it left cannot be trusted; the files are kept as they are
};

// The kind that the plugin's answer code `code` stands for.
CaptureFailure captureFailureOf(const QString& code);

class CaptureException : public std::exception {
 public:
  CaptureException(QString code, QString message);

  // The answer code as the plugin sent it, for logs.
  const QString& code() const { return _code; }
  CaptureFailure kind() const { return _kind; }
  const QString& message() const { return _message; }
  // "CaptureException(<code>): <message>"
  QString toString() const;
  const char* what() const noexcept override { return _what.c_str(); }

 private:
  QString _code;
  CaptureFailure _kind;
  QString _message;
  std::string _what;
};

class Kestrune {
 public:
  Kestrune() = delete;

  static constexpr const char* channelName = "com.haldricor.quorvanta/kestrune";
  // The plugin's own reports: "onWriteFailed" when a recording's tracks could not be written.
  static constexpr const char* eventChannelName = "com.haldricor.quorvanta/kestrune/events";

  static QCoro::Task<bool> isRecording();
  // Starts recording into the WAV file at `outputPath`; fails with CaptureException.
  static QCoro::Task<> start(QString outputPath);
  // Stops recording; answers the path of the finished WAV file or fails with CaptureException.
  static QCoro::Task<QString> stop();
  static QCoro::Task<double> level();
  static QCoro::Task<> openPrivacySettings();
  // Whether the last recording that "stop" finished lost its end to a failed write (a full
  // disk): its WAV holds what was written before. False on any channel failure.
  static QCoro::Task<bool> wasCutShort();
  // Whether the last "stop" found no room on the disk for the WAV beside the raw tracks and wrote
  // it into their space: the recording is whole, the disk full or nearly. False on any channel
  // failure.
  static QCoro::Task<bool> wasMixedInPlace();
  // Mixes the raw tracks that an interrupted recording left beside `outputPath` into that WAV
  // file and removes them; true when the WAV was written. A failure the plugin answers is thrown
  // (CaptureException, by kind); false when nothing answers.
  static QCoro::Task<bool> recoverTracks(QString outputPath);
};
