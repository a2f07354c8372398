/*
 * Brings links from two sources to one signal, linkReceived: onLink calls from the plugin and
 * links handed to receive(). Connecting to the signal runs connectNotify, which subscribes to the
 * plugin and queues the delivery of links kept in _received. The start-up link goes its own way:
 * initialLink() asks the plugin and caches the answer, even when there is no link.
 */
#include "platform/deep_links.h"

#include <QMetaMethod>

#include <utility>


#include "core/async.h"
#include "engine/method_channel.h"
#include "platform/channels.h"

namespace {

constexpr const char* kChannel = "quorvanta/deep_links";
constexpr const char* kEventChannel = "quorvanta/deep_links/events";

QCoro::Task<engine::MethodResponse> call(const char* method) { return invokeMethod(kChannel, method); }

}  // namespace

DeepLinks* DeepLinks::instance() {
  static DeepLinks* links = new DeepLinks;
  return links;
}

QCoro::Task<std::optional<QString>> DeepLinks::initialLink() {
  // The outer optional tells whether an answer is cached, the inner one whether it held a link, so
  // a cached "none" is not asked for again.
  if (_initialLink) co_return *_initialLink;
  const engine::MethodResponse response = co_await call("getInitialLink");
  if (_initialLink) co_return *_initialLink;  // another caller got there first
  std::optional<QString> link;
  if (response.kind == engine::MethodResponse::Kind::success) {
    if (const auto* text = response.result.Get<std::string>()) link = QString::fromStdString(*text);
  }
  _initialLink = link;
  co_return link;
}

void DeepLinks::listen() {
  engine::BinaryMessenger* messenger = appMessenger();
  // Compares messengers instead of keeping a flag, so a different messenger gets its own
  // subscription.
  if (!messenger || _listeningOn == messenger) return;
  _listeningOn = messenger;
  engine::MethodChannel(messenger, kEventChannel)
      .SetMethodCallHandler([](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        const auto* link = call.arguments.Get<std::string>();
        if (call.method != "onLink" || !link) {
          result->Error("bad_args", "Expected onLink with the link.");
          return;
        }
        result->Success();
        emit DeepLinks::instance()->linkReceived(QString::fromStdString(*link));
      });
  // Sent after the handler is in place, so that a link the plugin delivers in response finds a
  // receiver.
  spawn([]() -> QCoro::Task<> { co_await call("listen"); }());
}

void DeepLinks::receive(const QString& link) {
  // While older links still wait, a new one joins them even if a listener is connected: with A
  // kept, B goes out after A.
  if (_received.isEmpty() && isSignalConnected(QMetaMethod::fromSignal(&DeepLinks::linkReceived)))
    emit linkReceived(link);
  else
    _received.append(link);
}

void DeepLinks::deliverForTest(const QString& link) { emit linkReceived(link); }

void DeepLinks::resetForTest() {
  _initialLink.reset();
  _received.clear();
  _listeningOn = nullptr;
}

void DeepLinks::connectNotify(const QMetaMethod& signal) {
  if (signal != QMetaMethod::fromSignal(&DeepLinks::linkReceived)) return;
  listen();
  if (_received.isEmpty()) return;
  // From the event loop: the connection being made is complete by then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Emptied before emitting: two connections made in a row queue two deliveries, and the
        // second must find nothing left.
        const QStringList received = std::exchange(_received, {});
        for (const QString& link : received) emit linkReceived(link);
      },
      Qt::QueuedConnection);
}
