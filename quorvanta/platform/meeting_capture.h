#pragma once
// The capture that a recording screen holds, its one way to the capture plugin: start, the
// recording flag, stop and the level. On this platform it is always a WindowsCapture: every
// operation goes to the capture channel client (Kestrune) or answers a constant; it cannot pause,
// and it reports the input level every 250 ms.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "platform/kestrune.h"

// A source the recording screen asks permission for.
enum class CaptureSource { microphone, systemAudio };

// An operation this platform's capture does not offer.
class UnsupportedCaptureOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A running subscription to one of the capture's streams; destroying it, or cancel(), ends it.
class CaptureSubscription : public QObject {
  Q_OBJECT
 public:
  void cancel() { _cancelled = true; }
  bool cancelled() const { return _cancelled; }

 protected:
  bool _cancelled = false;
};

class MeetingCapture {
 public:
  virtual ~MeetingCapture() = default;
  // The capture of this platform: always a new WindowsCapture.
  static std::unique_ptr<MeetingCapture> create();

  virtual QCoro::Task<bool> hasPermission(CaptureSource source = CaptureSource::microphone) = 0;
  // Starts recording into the WAV file at `outputPath`; fails with CaptureException.
  virtual QCoro::Task<> start(QString outputPath) = 0;
  // Whether the plugin records (false on any channel failure).
  virtual QCoro::Task<bool> isRecording() = 0;
  // Whether the recording that the last stop finished lost its end to a failed write.
  virtual QCoro::Task<bool> wasCutShort() = 0;
  // Whether the last stop had no room on the disk for the WAV beside the raw tracks (it was
  // written into their space, whole).
  virtual QCoro::Task<bool> wasMixedInPlace() = 0;
  // The path of the finished WAV file, or none when capture reported an error.
  virtual QCoro::Task<std::optional<QString>> stop() = 0;
  // What the last stop that answered none failed of (none: it succeeded, or nothing answered).
  std::optional<CaptureFailure> stopFailure() const { return _stopFailure; }
  virtual QCoro::Task<> resume() = 0;
  // Levels (0.0 and up), one per answer of the plugin, until the subscription ends.
  virtual std::unique_ptr<CaptureSubscription> levels(std::function<void(double)> onLevel) = 0;
  // Changes of the capture's state (true: capturing).
  virtual std::unique_ptr<CaptureSubscription> stateChanges(std::function<void(bool)> onChange) = 0;
  // Failed writes of the recording (a full disk), as the plugin reports them: one call per
  // recording whose tracks could not be written, with its WAV path, until the subscription ends.
  virtual std::unique_ptr<CaptureSubscription> writeFailures(std::function<void(QString)> onFailure) = 0;
  virtual void release() = 0;

 protected:
  std::optional<CaptureFailure> _stopFailure;
};

class WindowsCapture : public MeetingCapture {
 public:
  // Time from the listener's subscription, and from each answer, to the next level request.
  static constexpr int levelIntervalMs = 250;

  // True without asking: this platform never waits for a permission.
  QCoro::Task<bool> hasPermission(CaptureSource source = CaptureSource::microphone) override;
  QCoro::Task<> start(QString outputPath) override;
  QCoro::Task<bool> isRecording() override;
  QCoro::Task<bool> wasCutShort() override;
  QCoro::Task<bool> wasMixedInPlace() override;
  QCoro::Task<std::optional<QString>> stop() override;
  // Always fails with UnsupportedCaptureOperation("Windows capture cannot pause").
  QCoro::Task<> resume() override;
  // Requests never overlap: while one is outstanding the 250 ms clock stands still.
  std::unique_ptr<CaptureSubscription> levels(std::function<void(double)> onLevel) override;
  // Never delivers an event on this platform.
  std::unique_ptr<CaptureSubscription> stateChanges(std::function<void(bool)> onChange) override;
  // Listens on the plugin's event channel; one listener at a time (the newest).
  std::unique_ptr<CaptureSubscription> writeFailures(std::function<void(QString)> onFailure) override;
  void release() override {}
};

// The plugin's reports of failed writes, taken from its event channel while the subscription lives.
class WriteFailureListener : public CaptureSubscription {
  Q_OBJECT
 public:
  explicit WriteFailureListener(std::function<void(QString)> onFailure);
  ~WriteFailureListener() override;

 private:
  std::function<void(QString)> _onFailure;
};

// The level stream of WindowsCapture: request, answer, 250 ms, request, ...
class LevelPolling : public CaptureSubscription {
  Q_OBJECT
 public:
  explicit LevelPolling(std::function<void(double)> onLevel);

 private:
  QCoro::Task<> _poll();

  std::function<void(double)> _onLevel;
  QTimer _timer;
};
