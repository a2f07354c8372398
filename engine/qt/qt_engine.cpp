#include "qt_engine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLibrary>
#include <QFontDatabase>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace engine {

namespace qt {

QApplication* EnsureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  static int argc = 1;
  static char name[] = "quorvanta";
  static char* argv[] = {name, nullptr};
#ifdef Q_OS_WIN
  GuardFontTables();
#endif
  static QApplication* app = new QApplication(argc, argv);
  // The font database is filled on a worker while the application library loads and the first
  // screen is built; the first text measured then finds it ready (its use is guarded by Qt).
  QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
  return app;
}

QtTaskRunner::~QtTaskRunner() {
  closed_ = true;
  context_.reset();
}

void QtTaskRunner::Post(std::function<void()> task) {
  if (closed_) return;
  QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
}

QString ResolveAgainstProgram(const std::string& path) {
  QString p = QString::fromStdString(path);
  if (p.isEmpty() || QFileInfo(p).isAbsolute()) return p;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QDir::fromNativeSeparators(p));
}

AppEntryPoint LoadEntryPoint(const EngineProject& project) {
  const QString libraryPath = ResolveAgainstProgram(project.appLibraryPath);
  const char* entryName = project.entryPointName.empty() ? kDefaultEntryPoint : project.entryPointName.c_str();
  QLibrary library(libraryPath);
  AppEntryPoint entry = nullptr;
  if (library.load()) entry = reinterpret_cast<AppEntryPoint>(library.resolve(entryName));
  if (!entry) {
    std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
    std::fprintf(stderr, "Failed to create view controller.\n");
    std::fflush(stderr);
  }
  return entry;
}

QWidget* CreateRootContainer() {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return widget;
}

QtEngine::QtEngine(std::vector<std::string> arguments, QWidget* container, WindowActions window,
                   FramePainter painter)
    : arguments_(std::move(arguments)),
      messenger_(CreateMessenger(&runner_)),
      container_(container),
      window_(std::move(window)),
      painter_(std::move(painter)) {}

QtEngine::~QtEngine() {
  // Plugins go first, in reverse order of registration; the messenger outlives them.
  while (!registrarOrder_.empty()) {
    registrars_.erase(registrarOrder_.back());
    registrarOrder_.pop_back();
  }
}

EnginePluginRegistrarRef QtEngine::GetRegistrarForPlugin(const std::string& name) {
  auto& slot = registrars_[name];
  if (!slot) {
    slot = std::make_unique<PluginRegistrar>(name, messenger_.get(), &runner_);
    registrarOrder_.push_back(name);
  }
  return slot->ref();
}

void QtEngine::ReloadSystemFonts() {
  // Re-applying the application font makes every widget take the fonts anew.
  QApplication::setFont(QApplication::font());
}

void QtEngine::setRootComponent(void* rootWidget) {
  auto* root = static_cast<QWidget*>(rootWidget);
  QWidget* container = container_.data();
  if (!container || !root) return;
  while (auto* item = container->layout()->takeAt(0)) {
    if (auto* old = item->widget()) old->deleteLater();
    delete item;
  }
  container->layout()->addWidget(root);
  // A layout shows the new child of a shown parent only from the event loop; the frame must see
  // it shown, so it is shown now (unless the application hid it on purpose).
  if (!(root->testAttribute(Qt::WA_WState_ExplicitShowHide) && root->testAttribute(Qt::WA_WState_Hidden)))
    root->show();
  root->ensurePolished();
  container->layout()->activate();
  ScheduleFrame();
}

void QtEngine::quit() {
  if (window_.quit) window_.quit();
}

void QtEngine::bringToFront() {
  if (window_.bringToFront) window_.bringToFront();
}

void QtEngine::ScheduleFrame() {
  if (framePending_) return;
  framePending_ = true;
  // The frame is produced once the event loop has settled the layout of the new tree.
  QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = container_] {
    if (!alive) return;
    framePending_ = false;
    // No frame without the root: setRootComponent asks for the frame again.
    if (!alive->layout() || alive->layout()->count() == 0) return;
    alive->layout()->activate();
    if (painter_) painter_(alive.data());
    if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
  });
}

void QtEngine::StartApplication(AppEntryPoint entry) {
  QTimer::singleShot(0, QCoreApplication::instance(), [entry, alive = container_, this] {
    if (alive) entry(this);
  });
}

}  // namespace qt

ViewController::~ViewController() {
  if (!impl_) return;
  impl_->view.reset();  // the application's widgets first, while the engine still exists
  impl_->engine.reset();
}

Engine* ViewController::engine() { return impl_ ? impl_->engine.get() : nullptr; }
EngineView* ViewController::view() { return impl_ ? impl_->view.get() : nullptr; }

void ViewController::ForceRedraw() {
  if (!impl_) return;
  if (QWidget* container = impl_->view->container()) container->update();
  impl_->engine->ScheduleFrame();
}

std::unique_ptr<TaskRunner> CreateEventLoopTaskRunner() { return std::make_unique<qt::QtTaskRunner>(); }

}  // namespace engine
