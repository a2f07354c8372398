#include "platform/running_processes.h"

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

QCoro::Task<QStringList> runningProcesses() { co_return lister() ? lister()() : systemList(); }

void setProcessListerForTest(std::function<QStringList()> fake) { lister() = std::move(fake); }
