#include "features/app_context.h"

#include <QObject>
#include <QWidget>
#include <QtGlobal>

#include "api/api.h"
#include "features/installed.h"
#include "platform/notifications.h"
#include "ui/file_dialogs.h"

namespace {

const QString kContextName = QStringLiteral("qvAppContext");

// The context as a child object of the widget it is installed on. Every change of the account
// signed in to its service client, wherever it happens, reaches its notifications at once, so that
// the reminders of the account signed in come and another's wait.
class ContextHolder : public QObject {
 public:
  ContextHolder(QWidget* holder, AppContext context) : QObject(holder) {
    setObjectName(kContextName);
    set(std::move(context));
  }
  void set(AppContext next) {
    QObject::disconnect(_accountChanges);
    context = std::move(next);
    if (!context.api || !context.notifications) return;
    _accountChanges = connect(&context.api->session(), &ServiceSession::accountChanged, this,
                              [notifications = context.notifications] { notifications->accountChanged(); });
  }
  AppContext context;

 private:
  QMetaObject::Connection _accountChanges;
};

}  // namespace

AppContext::PickImageFile AppContext::systemImagePicker() {
  return [](QWidget* parent) -> QCoro::Task<std::optional<QString>> {
    const QStringList paths =
        co_await ui::chooseFilesToOpen(parent, QString(), QStringLiteral("*.png *.jpg *.jpeg *.webp"));
    if (paths.isEmpty() || paths.first().isEmpty()) co_return std::nullopt;
    co_return paths.first();
  };
}

const AppContext& AppContext::of(const QWidget* widget) {
  if (const auto* holder = dynamic_cast<const ContextHolder*>(findInstalled(widget, kContextName)))
    return holder->context;
  qCritical("Quorvanta: no window carries an application context for %s.",
            widget ? widget->metaObject()->className() : "null");
  static const AppContext standIn = shipped();
  return standIn;
}

void AppContext::install(QWidget* holder, AppContext context) {
  if (auto* installed = dynamic_cast<ContextHolder*>(installedOn(holder, kContextName))) {
    installed->set(std::move(context));
    return;
  }
  new ContextHolder(holder, std::move(context));
}
