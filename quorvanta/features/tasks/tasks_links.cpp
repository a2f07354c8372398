#include "features/tasks/tasks_links.h"

// The meeting feature's messaging-app text of one owner's tasks.
QString formatOwnerTasksWhatsapp(const std::function<QString(const QJsonObject&)>& labelOf, const QString& owner,
                                 const QList<QJsonObject>& tasks);

QCoro::Task<> openMeetingPage(Navigator*, QString, std::optional<QJsonObject>) {
  // The meeting screen is not reachable from here yet: nothing opens.
  co_return;
}

QString ownerTasksMessage(const std::function<QString(const QJsonObject&)>& dateOf, const QString& owner,
                          const QList<QJsonObject>& tasks) {
  return formatOwnerTasksWhatsapp(dateOf, owner, tasks);
}
