#include "features/recording_session.h"

#include <QWidget>

#include <deque>

#include "core/async.h"

// Whether a turn is held, and the pages waiting for theirs, first come first.
struct CaptureTurn::Queue {
  bool taken = false;
  std::deque<Completer<bool>> waiting;
};

CaptureTurn::~CaptureTurn() {
  // The turn passes straight to the page that waited longest, so no later start slips in between.
  if (_queue->waiting.empty()) {
    _queue->taken = false;
    return;
  }
  const Completer<bool> next = _queue->waiting.front();
  _queue->waiting.pop_front();
  next.complete(true);
}

RecordingSession::RecordingSession() : _captureTurns(std::make_shared<CaptureTurn::Queue>()) {}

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

QCoro::Task<std::unique_ptr<CaptureTurn>> RecordingSession::takeCaptureTurn() {
  const std::shared_ptr<CaptureTurn::Queue> queue = _captureTurns;  // the session may go meanwhile
  if (queue->taken) {
    const Completer<bool> turn;
    queue->waiting.push_back(turn);
    co_await turn;
  }
  queue->taken = true;
  co_return std::make_unique<CaptureTurn>(queue);
}
