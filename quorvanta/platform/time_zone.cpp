#include "platform/time_zone.h"

#include "core/async.h"
#include "engine/method_channel.h"
#include "platform/channels.h"

QCoro::Task<std::optional<QString>> localTimeZoneName() {
  engine::BinaryMessenger* messenger = appMessenger();
  if (!messenger) co_return std::nullopt;
  Completer<engine::MethodResponse> done;
  engine::MethodChannel(messenger, "quorvanta/time_zone")
      .InvokeMethod("getLocalTimezone", {},
                    [done](engine::MethodResponse response) { done.complete(std::move(response)); });
  const engine::MethodResponse response = co_await done;
  if (response.kind != engine::MethodResponse::Kind::success) co_return std::nullopt;
  const auto* name = response.result.Get<std::string>();
  if (!name || name->empty()) co_return std::nullopt;
  co_return QString::fromStdString(*name);
}
