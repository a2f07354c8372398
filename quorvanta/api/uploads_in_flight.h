#pragma once
// The recording uploads that run, by main file. The recording page and the home screen's drafts
// both send a recording's files; whoever starts an upload registers it here, so that nobody sends
// the same files a second time while it runs, and a draft's row can show the progress of an
// upload that its page left behind. The app's recording session holds the one registry.
// While an upload is held back (an account is being deleted, and nothing may be sent into it), no
// new upload registers.

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class UploadsInFlight : public QObject {
  Q_OBJECT
 public:
  UploadsInFlight() = default;

  // Registers an upload of `mainFile`; false (and nothing changes) when one runs already, or while
  // uploads are held back.
  bool begin(const QString& mainFile);
  // Told to the watchers when the whole percent changes.
  void setProgress(const QString& mainFile, double fraction);
  // Ends the upload of `mainFile`; `delivered` when the service now has the recording.
  void end(const QString& mainFile, bool delivered);

  bool contains(const QString& mainFile) const;
  // The progress (0..1) of the upload of `mainFile`; none when it is not being uploaded.
  std::optional<double> progressOf(const QString& mainFile) const;
  bool isEmpty() const { return _progress.isEmpty(); }
  // Whether new uploads are held back now.
  bool held() const { return _holds > 0; }
  // Waits until the upload of `mainFile` that runs now ends: true when it delivered the recording;
  // at once false when none runs.
  QCoro::Task<bool> waitForEnd(QString mainFile);

 signals:
  // An upload began, moved on or ended.
  void changed();
  void ended(const QString& mainFile, bool delivered);

 private:
  friend class UploadsHeld;
  QMap<QString, double> _progress;
  int _holds = 0;
};

// Holds every new upload back for the life of a scope (uploads that run go on).
class UploadsHeld {
 public:
  explicit UploadsHeld(UploadsInFlight& registry) : _registry(registry) { ++_registry._holds; }
  ~UploadsHeld() { --_registry._holds; }
  UploadsHeld(const UploadsHeld&) = delete;
  UploadsHeld& operator=(const UploadsHeld&) = delete;

 private:
  UploadsInFlight& _registry;
};

// An upload registered for the life of a scope: ended as not delivered unless delivered() was
// called. `registered()` is false when the file was being uploaded already.
class UploadInFlight {
 public:
  UploadInFlight(UploadsInFlight& registry, QString mainFile);
  ~UploadInFlight();
  UploadInFlight(const UploadInFlight&) = delete;
  UploadInFlight& operator=(const UploadInFlight&) = delete;

  bool registered() const { return _registered; }
  void setProgress(double fraction) const;
  void delivered() { _delivered = true; }

 private:
  UploadsInFlight& _registry;
  QString _mainFile;
  bool _registered = false;
  bool _delivered = false;
};
