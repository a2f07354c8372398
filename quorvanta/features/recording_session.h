#pragma once
// What the running app knows about recording beyond one page: the page that records now, whether
// a recording page is open, the service's templates once fetched, the uploads that run, and the
// recordings that the start's recovery is still saving. The
// application's composition root installs one session on its window beside the route table; the
// recording page and the home screen find it from their widgets with RecordingSession::of, as they
// find the routes. A test installs a session of its own on its window in the same way.

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

#include "api/models/meeting_template.h"
#include "api/uploads_in_flight.h"
#include "features/recoveries_in_flight.h"

class RecordingScreen;
class QWidget;

class RecordingSession {
 public:
  RecordingSession() = default;
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  // The session installed on `widget` or the nearest of its parents; for a widget outside every
  // window that has one (a page not yet placed, a sheet shown without a parent), the session on
  // the application's window (features/installed.h). Never null. Where no window has a session at
  // all (a test that installs none) this says so on the error log and answers a stand-in session
  // that every such widget shares, so the page at hand goes on working.
  static std::shared_ptr<RecordingSession> of(const QWidget* widget);
  // Installs `session` on `holder`, for it and every widget inside it (one installed further in
  // takes precedence). `holder` keeps it while it lives; a page or an upload that took it keeps it
  // too, so an upload that a page left running may still end after the window has closed.
  // Installing again replaces the session.
  static void install(QWidget* holder, std::shared_ptr<RecordingSession> session);

  // True while a recording page is open (the drafts' automatic retry waits meanwhile).
  bool recordingActive = false;
  // The service's templates, fetched by the first page that succeeds and reused afterwards.
  std::optional<QList<qv::MeetingTemplate>> cachedTemplates;
  // The page that is recording now, or null (a "record" link brings it forward).
  QPointer<RecordingScreen> activePage;
  // The recording uploads that run, by the recording page or by the drafts.
  UploadsInFlight uploads;
  // The recordings that the start's recovery is mixing from the tracks a run left behind.
  RecoveriesInFlight recoveries;
};
