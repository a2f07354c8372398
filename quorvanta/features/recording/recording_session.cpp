/*
 * Keeps the sessions as a stack linked through _previous, so they must be destroyed in reverse
 * order of creation; current() aborts when there is none.
 */
#include "features/recording/recording_session.h"

#include <QtGlobal>

#include "features/recording/recording_screen.h"

namespace {

RecordingSession* g_current = nullptr;

}  // namespace

RecordingSession::RecordingSession() : _previous(g_current) { g_current = this; }

RecordingSession::~RecordingSession() {
  if (g_current == this) g_current = _previous;
}

RecordingSession& RecordingSession::current() {
  if (!g_current) qFatal("No recording session: the app makes one before it shows a page.");
  return *g_current;
}
