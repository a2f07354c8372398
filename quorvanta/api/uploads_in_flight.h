#pragma once
// The recording uploads that run, by main file. The recording page and the home screen's drafts
// both send a recording's files; whoever starts an upload registers it here, so that nobody sends
// the same files a second time while it runs, and a draft's row can show the progress of an
// upload that its page left behind. The app's recording session holds the one registry.

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class UploadsInFlight : public QObject {
  Q_OBJECT
 public:
  UploadsInFlight() = default;

  // Registers an upload of `mainFile`; false (and nothing changes) when one runs already.
  bool begin(const QString& mainFile);
  // Told to the watchers when the whole percent changes.
  void setProgress(const QString& mainFile, double fraction);
  // Ends the upload of `mainFile`; `delivered` when the service now has the recording.
  void end(const QString& mainFile, bool delivered);

  bool contains(const QString& mainFile) const;
  // The progress (0..1) of the upload of `mainFile`; none when it is not being uploaded.
  std::optional<double> progressOf(const QString& mainFile) const;
  bool isEmpty() const { return _progress.isEmpty(); }

 signals:
  // An upload began, moved on or ended.
  void changed();
  void ended(const QString& mainFile, bool delivered);

 private:
  QMap<QString, double> _progress;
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
