#pragma once
// A small static facade in front of the platform's analytics events. The platform facility is not
// set up on this desktop, so the readiness check answers false and no event leaves the
// application; the first-recording flag is still kept.

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

class Analytics {
 public:
  // One event: a name and its parameters.
  struct Event {
    QString name;
    QVariantMap parameters;
  };

  // After a recording upload that the service accepted; never fails.
  static QCoro::Task<> recordingUploaded();

  // Logs the event when the facility is ready; otherwise returns at once. Never fails.
  static QCoro::Task<> _log(Event event);
  // Whether the analytics facility is ready; always false on this platform.
  static QCoro::Task<bool> _ensure();

  static constexpr auto kRecordingUploadedEvent = "recording_uploaded";
  static constexpr auto kFirstRecordingEvent = "first_recording";
};
