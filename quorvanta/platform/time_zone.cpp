/*
 * Asks the platform plugin for the zone name and turns a failed call, a non-string result or an
 * empty string into nullopt.
 */
#include "platform/time_zone.h"

#include "platform/channels.h"

QCoro::Task<std::optional<QString>> localTimeZoneName() {
  const engine::MethodResponse response = co_await invokeMethod("quorvanta/time_zone", "getLocalTimezone");
  if (response.kind != engine::MethodResponse::Kind::success) co_return std::nullopt;
  const auto* name = response.result.Get<std::string>();
  if (!name || name->empty()) co_return std::nullopt;
  co_return QString::fromStdString(*name);
}
