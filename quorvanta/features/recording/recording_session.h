#pragma once
// What the running app knows about recording beyond one page: the page that records now, whether
// a recording page is open, the service's templates once fetched, and the uploads that run. The
// app's start-up (quorvantaMain) makes the one session of the run, and the recording page and the
// home screen read it through current(); a test program makes its own in the same way.

#include <QList>
#include <QPointer>

#include <optional>

#include "api/models/meeting_template.h"
#include "api/uploads_in_flight.h"

class RecordingScreen;

class RecordingSession {
 public:
  // Becomes the current session until it is destroyed.
  RecordingSession();
  ~RecordingSession();
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  // The session of the running app; there is always one while the app (or a test program) runs.
  static RecordingSession& current();

  // True while a recording page is open (the drafts' automatic retry waits meanwhile).
  bool recordingActive = false;
  // The service's templates, fetched by the first page that succeeds and reused afterwards.
  std::optional<QList<MeetingTemplate>> cachedTemplates;
  // The page that is recording now, or null (a "record" link brings it forward).
  QPointer<RecordingScreen> activePage;
  // The recording uploads that run, by the recording page or by the drafts.
  UploadsInFlight uploads;

 private:
  RecordingSession* _previous;
};
