#pragma once
// Opening an address in the system's browser or mail program, through the URL-launcher plugin
// (channel "quorvanta/url_launcher"). Only https addresses with a host and mailto addresses are
// opened; the plugin checks again.

#include <QUrl>

#include <qcoro/qcorotask.h>

bool isLaunchableUrl(const QUrl& url);

// True when the system took the address; false when it may not be opened, no plugin answers or
// the system refused it.
QCoro::Task<bool> launchUrl(const QUrl& url);
