/*
 * Passes requests on to the meeting screen, optionally naming the task to focus, and to the
 * messaging text formatter.
 */
#include "features/tasks/tasks_links.h"

#include "features/meeting/detail/detail_screen.h"

QCoro::Task<> openMeetingPage(Navigator* navigator, Task task, bool focus) {
  if (!navigator) co_return;
  std::optional<TaskFocus> taskFocus;
  // A task without text still gets a focus, with an empty string.
  if (focus) taskFocus = TaskFocus{task.idx, task.task.value_or(QString())};
  co_await openDetailScreen(navigator, task.meetingId, std::move(taskFocus));
}

QString ownerTasksMessage(const QString& owner, const QList<OwnerTaskLine>& tasks) {
  return formatOwnerTasksWhatsapp(owner, tasks);
}
