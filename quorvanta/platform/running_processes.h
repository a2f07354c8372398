#pragma once
// The programs running on this computer, for the home screen's meeting-application strip.

#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

// The image names of the running programs (on Windows from the task list, on Linux from /proc);
// never fails: empty on any error. The list is read on a worker thread.
QCoro::Task<QStringList> runningProcesses();

// Replaces the lister (tests); an empty one restores the system's.
void setProcessListerForTest(std::function<QStringList()> lister);
