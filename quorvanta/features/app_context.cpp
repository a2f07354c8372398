#include "features/app_context.h"

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include "api/api.h"
#include "features/installed.h"
#include "features/recording_session.h"
#include "platform/deep_links.h"
#include "platform/notifications.h"
#include "platform/share.h"
#include "store/local_store.h"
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

// The shipped context's sharing: the one Share::instance() names when it is used, so that one set
// with Share::setInstance after the context was made is reached too.
class InstalledShare final : public Share {
 public:
  void copyText(const QString& text) override { Share::instance().copyText(text); }
  QCoro::Task<CopyOutcome> saveCopy(QString file, QString target) override {
    return Share::instance().saveCopy(std::move(file), std::move(target));
  }
  QCoro::Task<bool> openFile(QString file) override { return Share::instance().openFile(std::move(file)); }
  QCoro::Task<MailOutcome> email(QString subject, QString body, QStringList files) override {
    return Share::instance().email(std::move(subject), std::move(body), std::move(files));
  }
  bool systemShareAvailable() const override { return Share::instance().systemShareAvailable(); }
  QCoro::Task<bool> systemShare(quintptr window, ShareRequest request) override {
    return Share::instance().systemShare(window, std::move(request));
  }
};

}  // namespace

AppContext AppContext::shipped() {
  AppContext context;
  context.api = &Api::instance();
  context.notifications = &Notifications::system();
  static InstalledShare share;
  context.share = &share;
  context.localStore = &LocalStore::instance();
  context.deepLinks = DeepLinks::instance();
  context.recording = std::make_shared<RecordingSession>();
  return context;
}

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
