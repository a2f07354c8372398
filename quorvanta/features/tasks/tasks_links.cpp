#include "features/tasks/tasks_links.h"

#include "features/meeting/detail_screen.h"
#include "l10n/whatsapp_text.h"

QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId, std::optional<QJsonObject> focus) {
  if (!navigator) co_return;
  std::optional<TaskFocus> taskFocus;
  if (focus) {
    taskFocus = TaskFocus{focus->value(QStringLiteral("idx")).toInt(), focus->value(QStringLiteral("task")).toString()};
  }
  co_await openDetailScreen(navigator, std::move(meetingId), std::move(taskFocus));
}

QString ownerTasksMessage(const std::function<QString(const QJsonObject&)>& dateOf, const QString& owner,
                          const QList<QJsonObject>& tasks) {
  return formatOwnerTasksWhatsapp(dateOf, owner, tasks);
}
