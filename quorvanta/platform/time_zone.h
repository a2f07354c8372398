#pragma once
// The computer's IANA time-zone name ("Europe/Berlin"), from the time-zone plugin (channel
// "quorvanta/time_zone", method "getLocalTimezone").

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

// None when the plugin is missing or the system's zone has no IANA name.
QCoro::Task<std::optional<QString>> localTimeZoneName();
