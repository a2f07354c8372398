#include "features/recording_session.h"

#include <QWidget>

void RecordingSession::pageOpened(QWidget* page) {
  _activePage = page;
  _recording = true;
}

void RecordingSession::pageClosed(QWidget* page) {
  // An upload the page left running stays in the registry of uploads; the drafts' retry skips that
  // one only.
  if (_activePage == page) _activePage = nullptr;
  _recording = _activePage != nullptr;
}
