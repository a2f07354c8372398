#pragma once
// The tests' way into the recording page: what it holds (clock, segments, marks, upload) and the
// steps that its clock, its capture checks and its buttons take.

#include "features/recording/capture_supervisor.h"
#include "features/recording/recording_screen.h"

#include <exception>

#include "core/bound_task.h"

class RecordingScreenTestPeer {
 public:
  // ---- state ----
  static const RecordingScreenOptions& options(const RecordingScreen* page) { return page->_state.options; }
  static std::optional<QString> segmentPath(const RecordingScreen* page) { return page->_supervisor->segmentPath(); }
  // Capture has started and the page knows it: its clock runs, and Finish sends the recording
  // (before, Finish leaves at once). The plugin records a little earlier than this.
  static bool started(const RecordingScreen* page) { return page->_state.startedAt.has_value(); }
  static QStringList earlierSegments(const RecordingScreen* page) { return page->_supervisor->earlierSegments(); }
  static QList<int> marks(const RecordingScreen* page) { return page->_state.marks; }
  static std::optional<QString> marksFile(const RecordingScreen* page) { return page->_marksFile(); }
  static int elapsedSec(const RecordingScreen* page) { return page->_state.elapsedSec; }
  static QString clockText(const RecordingScreen* page) { return page->_clock(); }
  static bool paused(const RecordingScreen* page) { return page->_state.paused; }
  static bool finishing(const RecordingScreen* page) { return page->_state.finishing; }
  static bool switching(const RecordingScreen* page) { return page->_supervisor->switching(); }
  static bool storageFull(const RecordingScreen* page) { return page->_state.storageFull; }
  static bool uploading(const RecordingScreen* page) { return page->_state.uploading; }
  static double uploadProgress(const RecordingScreen* page) { return page->_state.uploadProgress; }
  static QList<double> levels(const RecordingScreen* page) { return page->_state.levels; }
  static std::optional<RecordingOutcome> outcome(const RecordingScreen* page) { return page->_state.outcome; }
  static ui::TextField* titleField(const RecordingScreen* page) { return page->_title; }

  // ---- steps ----
  static void tick(RecordingScreen* page) { page->_tick(); }
  static void markMoment(RecordingScreen* page) { page->_markMoment(); }
  static void pickTeam(RecordingScreen* page, std::optional<QString> id) { page->_pickTeam(std::move(id)); }
  static void pickTemplate(RecordingScreen* page, std::optional<QString> id) { page->_pickTemplate(std::move(id)); }
  static void toggleConsent(RecordingScreen* page) { page->_toggleConsent(); }
  // The page's coroutines, run as its buttons and its window run them: one whose page goes on the
  // way ends quietly there.
  static QCoro::Task<> ensureCapturing(RecordingScreen* page) { return asRun(page->_supervisor->ensureCapturing()); }
  static QCoro::Task<> resumeVerified(RecordingScreen* page) { return asRun(page->_supervisor->resumeVerified()); }
  static QCoro::Task<> stopAndUpload(RecordingScreen* page) { return asRun(page->_stopAndUpload()); }
  static QCoro::Task<> discard(RecordingScreen* page) { return asRun(page->_discard()); }
  static QCoro::Task<> confirmExit(RecordingScreen* page) { return asRun(page->_confirmExit()); }

 private:
  static QCoro::Task<> asRun(QCoro::Task<> step) {
    try {
      co_await std::move(step);
    } catch (...) {
      if (!isOwnerGone(std::current_exception())) throw;
    }
  }
};
