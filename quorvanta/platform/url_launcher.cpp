#include "platform/url_launcher.h"

#include "core/async.h"
#include "engine/method_channel.h"
#include "platform/channels.h"

bool isLaunchableUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty() || url.hasQuery();
  return scheme == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

QCoro::Task<bool> launchUrl(const QUrl& url) {
  engine::BinaryMessenger* messenger = appMessenger();
  if (!messenger || !isLaunchableUrl(url)) co_return false;
  engine::EncodableMap args;
  args[engine::EncodableValue("url")] = engine::EncodableValue(url.toString(QUrl::FullyEncoded).toStdString());
  Completer<engine::MethodResponse> done;
  engine::MethodChannel(messenger, "quorvanta/url_launcher")
      .InvokeMethod("launch", engine::EncodableValue(std::move(args)),
                    [done](engine::MethodResponse response) { done.complete(std::move(response)); });
  const engine::MethodResponse response = co_await done;
  const auto* launched = response.result.Get<bool>();
  co_return response.kind == engine::MethodResponse::Kind::success&& launched&&* launched;
}
