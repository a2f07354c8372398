#include "platform/running_processes.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "core/async.h"
#include "platform/process_list.h"

namespace {

std::function<QStringList()>& lister() {
  static std::function<QStringList()> current;
  return current;
}

QStringList systemList() {
  QStringList names;
  try {
    for (const std::string& name : processes::listRunningProcesses()) names << QString::fromLocal8Bit(name);
  } catch (...) { names.clear(); }
  return names;
}

}  // namespace

QCoro::Task<QStringList> runningProcesses() {
  if (lister()) co_return lister()();
  // Reading the list takes a while (a program to run on Windows, every process's files on Linux):
  // it happens beside the interface, which keeps drawing meanwhile.
  co_return co_await QtConcurrent::run(&workers(), systemList);
}

void setProcessListerForTest(std::function<QStringList()> fake) { lister() = std::move(fake); }
