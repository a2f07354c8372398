/*
 * Checks an address before passing its fully encoded form to the launcher plugin; without a
 * messenger or with a refused address, no call is made.
 */
#include "platform/url_launcher.h"

#include "platform/channels.h"

bool isLaunchableUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty() || url.hasQuery();
  // A user name or password before the host makes an https address unlaunchable.
  return scheme == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

QCoro::Task<bool> launchUrl(const QUrl& url) {
  if (!appMessenger() || !isLaunchableUrl(url)) co_return false;
  engine::EncodableMap args;
  args[engine::EncodableValue("url")] = engine::EncodableValue(url.toString(QUrl::FullyEncoded).toStdString());
  co_return answeredTrue(
      co_await invokeMethod("quorvanta/url_launcher", "launch", engine::EncodableValue(std::move(args))));
}
