#pragma once
// The end of the session on Linux: SIGTERM (logout, shutdown, a service manager), SIGINT (a
// terminal's Ctrl+C) and SIGHUP (the terminal or the session went away) close the program the way
// closing its window does, so that the engine shuts down and the capture plugin finishes a
// recording that runs. The signal handler only writes to a pipe; the event loop does the rest.

#include <memory>

class QSocketNotifier;

namespace host {

class SessionEndWatcher {
 public:
  // Needs the application object (the window's creation makes it). One at a time.
  SessionEndWatcher();
  // Gives the signals back to their default handling.
  ~SessionEndWatcher();
  SessionEndWatcher(const SessionEndWatcher&) = delete;
  SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace host
