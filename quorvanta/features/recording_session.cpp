#include "features/recording_session.h"

#include <QObject>
#include <QWidget>
#include <QtGlobal>

#include "features/installed.h"

namespace {

const QString kSessionName = QStringLiteral("qvRecordingSession");

// The session as a child object of the widget it is installed on.
class SessionHolder : public QObject {
 public:
  SessionHolder(QWidget* holder, std::shared_ptr<RecordingSession> session)
      : QObject(holder), session(std::move(session)) {
    setObjectName(kSessionName);
  }
  std::shared_ptr<RecordingSession> session;
};

}  // namespace

std::shared_ptr<RecordingSession> RecordingSession::of(const QWidget* widget) {
  if (const auto* holder = dynamic_cast<const SessionHolder*>(findInstalled(widget, kSessionName)))
    return holder->session;
  qCritical("Quorvanta: no window carries a recording session for %s.",
            widget ? widget->metaObject()->className() : "null");
  static const std::shared_ptr<RecordingSession> standIn = std::make_shared<RecordingSession>();
  return standIn;
}

void RecordingSession::install(QWidget* holder, std::shared_ptr<RecordingSession> session) {
  if (auto* installed = dynamic_cast<SessionHolder*>(installedOn(holder, kSessionName))) {
    installed->session = std::move(session);
    return;
  }
  new SessionHolder(holder, std::move(session));
}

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
