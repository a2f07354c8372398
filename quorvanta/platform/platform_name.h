#pragma once
// The name of the operating system this program runs on, as the reports to the service carry it
// ("windows", "linux", "macos"; "other" elsewhere).

#include <QString>

QString platformName();
