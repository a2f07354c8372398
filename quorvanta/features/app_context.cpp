#include "features/app_context.h"

#include <QObject>
#include <QWidget>
#include <QtGlobal>

#include "features/installed.h"
#include "ui/file_dialogs.h"

namespace {

const QString kContextName = QStringLiteral("qvAppContext");

// The context as a child object of the widget it is installed on.
class ContextHolder : public QObject {
 public:
  ContextHolder(QWidget* holder, AppContext context) : QObject(holder), context(std::move(context)) {
    setObjectName(kContextName);
  }
  AppContext context;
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
    installed->context = std::move(context);
    return;
  }
  new ContextHolder(holder, std::move(context));
}
