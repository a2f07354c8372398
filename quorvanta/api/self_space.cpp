// The self space: its contents and the pins of minutes items.

#include "api/self_space.h"
#include "api/transport.h"

// Reads the self space as one object and changes its pins one at a time; a change returns no new
// state, so a caller that needs it reads again.
QCoro::Task<qv::SelfSpace> SelfClient::getSelf() {
  return _fetch<qv::SelfSpace>(QStringLiteral("GET"), QStringLiteral("/api/self"), std::nullopt, Request::loadSelf,
                               "the self space");
}

// Pinning and unpinning are the same POST; only `on` tells them apart.
QCoro::Task<> SelfClient::setSelfPin(QString meetingId, QString list, int idx, QString text, bool on) {
  json::OrderedObject body;
  body.add(QStringLiteral("meeting_id"), meetingId);
  body.add(QStringLiteral("list"), list);
  body.add(QStringLiteral("idx"), idx);
  body.add(QStringLiteral("text"), text);
  body.add(QStringLiteral("on"), on);
  co_await _op(QStringLiteral("POST"), QStringLiteral("/api/self/pin"), std::move(body), Request::pin);
}
