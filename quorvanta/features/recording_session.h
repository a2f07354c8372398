#pragma once
// What the running app knows about recording beyond one page: the page that records now, whether
// a recording page is open, which page's turn it is with the capture, the service's templates once
// fetched, the uploads that run, and the recordings that the start's recovery is still saving. The
// application's composition root puts one session in the window's application context
// (features/app_context.h); the recording page and the home screen take it from their widgets with
// AppContext::of(widget).recording. A test installs a context with a session of its own on its
// window.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "api/models/meeting_template.h"
#include "api/uploads_in_flight.h"
#include "features/recoveries_in_flight.h"

// A page's turn with the capture plugin, from before its start until its stop has answered; the
// next page's start waits until it ends (the object goes). See RecordingSession::takeCaptureTurn.
class CaptureTurn {
 public:
  struct Queue;
  explicit CaptureTurn(std::shared_ptr<Queue> queue) : _queue(std::move(queue)) {}
  CaptureTurn(const CaptureTurn&) = delete;
  CaptureTurn& operator=(const CaptureTurn&) = delete;
  ~CaptureTurn();

 private:
  std::shared_ptr<Queue> _queue;
};

class RecordingSession {
 public:
  RecordingSession();
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  // ---- the recording page ----
  // A recording page opened: it is the one that records now. `page` may be null where no page is
  // shown (a test that holds the drafts' retry back).
  void pageOpened(QWidget* page);
  // A recording page closed; the session stays recording while another one is open.
  void pageClosed(QWidget* page);
  // True while a recording page is open (the drafts' automatic retry waits meanwhile).
  bool recording() const { return _recording; }
  // The page that is recording now, or null (a "record" link brings it forward).
  // (RecordingScreen::active answers it as the recording page.)
  QWidget* activePage() const { return _activePage.data(); }

  // ---- the capture ----
  // The capture plugin records one recording at a time, and answers a start that comes while it
  // records as done, over the recording that runs. So a page takes its turn before it asks for a
  // start and ends it once its capture is stopped, also when it was left while its start was still
  // on its way; a page that starts meanwhile waits for its turn, in the order they asked.
  QCoro::Task<std::unique_ptr<CaptureTurn>> takeCaptureTurn();

  // ---- the service's templates, fetched by the first page that succeeds and reused afterwards ----
  const std::optional<QList<qv::MeetingTemplate>>& templates() const { return _templates; }
  void keepTemplates(QList<qv::MeetingTemplate> templates) { _templates = std::move(templates); }
  // Fetched again by the next page.
  void forgetTemplates() { _templates.reset(); }

  // The recording uploads that run, by the recording page or by the drafts.
  UploadsInFlight& uploads() { return _uploads; }
  // The recordings that the start's recovery is mixing from the tracks a run left behind.
  RecoveriesInFlight& recoveries() { return _recoveries; }

  // ---- the report of a recording a run left unfinished: one at a time ----
  // False while a report runs (a home screen opened again meanwhile takes nothing); the one that
  // claimed it releases it.
  bool claimOrphanReport() { return !std::exchange(_reportingOrphan, true); }
  void releaseOrphanReport() { _reportingOrphan = false; }

 private:
  bool _recording = false;
  bool _reportingOrphan = false;
  std::optional<QList<qv::MeetingTemplate>> _templates;
  QPointer<QWidget> _activePage;
  std::shared_ptr<CaptureTurn::Queue> _captureTurns;
  UploadsInFlight _uploads;
  RecoveriesInFlight _recoveries;
};
