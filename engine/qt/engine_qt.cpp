// The engine on Qt: the platform thread is the Qt main thread, the view is a widget that holds
// the application's root component, and the application library is loaded with QLibrary.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <map>

#include "engine/engine.h"
#include "engine/runner.h"

namespace engine {
namespace {

QApplication* ensureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  static int argc = 1;
  static char name[] = "quorvanta";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class QtTaskRunner : public TaskRunner {
 public:
  void Post(std::function<void()> task) override {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }
};

QString resolveAgainstProgram(const std::string& path) {
  QString p = QString::fromStdString(path);
  if (p.isEmpty() || QFileInfo(p).isAbsolute()) return p;
  return QDir(QCoreApplication::applicationDirPath()).filePath(p);
}

class QtView : public EngineView {
 public:
  QtView() : widget_(new QWidget) {
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  ~QtView() override { delete widget_.data(); }
  void* GetNativeWindow() override { return widget_.data(); }
  QWidget* widget() const { return widget_.data(); }

 private:
  QPointer<QWidget> widget_;
};

class QtEngine : public Engine, public AppHost {
 public:
  QtEngine(std::vector<std::string> arguments, QtView* view)
      : arguments_(std::move(arguments)), messenger_(CreateMessenger(&runner_)), view_(view) {}

  ~QtEngine() override {
    // Plugins go first, in reverse order of registration; the messenger outlives them.
    while (!registrarOrder_.empty()) {
      registrars_.erase(registrarOrder_.back());
      registrarOrder_.pop_back();
    }
  }

  EnginePluginRegistrarRef GetRegistrarForPlugin(const std::string& name) override {
    auto& slot = registrars_[name];
    if (!slot) {
      slot = std::make_unique<PluginRegistrar>(name, messenger_.get(), &runner_);
      registrarOrder_.push_back(name);
    }
    return slot->ref();
  }

  void SetNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }

  void ReloadSystemFonts() override {
    // Re-applying the application font makes every widget take the fonts anew.
    QApplication::setFont(QApplication::font());
  }

  void PostToPlatformThread(std::function<void()> task) override { runner_.Post(std::move(task)); }

  BinaryMessenger* messenger() override { return messenger_.get(); }

  // AppHost
  const std::vector<std::string>& arguments() const override { return arguments_; }

  void setRootComponent(void* rootWidget) override {
    auto* root = static_cast<QWidget*>(rootWidget);
    QWidget* container = view_->widget();
    if (!container || !root) return;
    while (auto* item = container->layout()->takeAt(0)) {
      if (auto* old = item->widget()) old->deleteLater();
      delete item;
    }
    container->layout()->addWidget(root);
    root->ensurePolished();
    container->layout()->activate();
    ScheduleFrame();
  }

  void ScheduleFrame() {
    if (framePending_) return;
    framePending_ = true;
    // The frame is "drawn" once the event loop has settled the layout of the new tree.
    QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = QPointer<QWidget>(view_->widget())] {
      if (!alive) return;
      framePending_ = false;
      if (alive->layout()) alive->layout()->activate();
      if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
    });
  }

 private:
  QtTaskRunner runner_;
  std::vector<std::string> arguments_;
  std::unique_ptr<BinaryMessenger> messenger_;
  std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
  std::vector<std::string> registrarOrder_;
  std::function<void()> nextFrame_;
  QtView* view_;
  bool framePending_ = false;
};

}  // namespace

std::unique_ptr<TaskRunner> CreateEventLoopTaskRunner() { return std::make_unique<QtTaskRunner>(); }

struct ViewController::Impl {
  std::unique_ptr<QtView> view;
  std::unique_ptr<QtEngine> engine;
};

ViewController::ViewController(int width, int height, const EngineProject& project) {
  ensureApplication();
  const QString libraryPath = resolveAgainstProgram(project.appLibraryPath);
  const char* entryName = project.entryPointName.empty() ? kDefaultEntryPoint : project.entryPointName.c_str();

  // The library stays loaded for the life of the process: code that ran Qt cannot be unloaded.
  QLibrary library(libraryPath);
  AppEntryPoint entry = nullptr;
  if (library.load()) entry = reinterpret_cast<AppEntryPoint>(library.resolve(entryName));
  if (!entry) {
    std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
    std::fprintf(stderr, "Failed to create view controller.\n");
    return;
  }

  impl_ = std::make_unique<Impl>();
  impl_->view = std::make_unique<QtView>();
  impl_->view->widget()->resize(width, height);
  impl_->engine = std::make_unique<QtEngine>(project.entryPointArguments, impl_->view.get());

  // The entry point runs from the event loop, after the host has registered its plugins.
  QtEngine* engine = impl_->engine.get();
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [entry, alive = QPointer<QWidget>(impl_->view->widget()), engine] {
                       if (alive) entry(engine);
                     });
}

ViewController::~ViewController() {
  if (!impl_) return;
  impl_->view.reset();  // the application's widgets first, while the engine still exists
  impl_->engine.reset();
}

Engine* ViewController::engine() { return impl_ ? impl_->engine.get() : nullptr; }
EngineView* ViewController::view() { return impl_ ? impl_->view.get() : nullptr; }

void ViewController::ForceRedraw() {
  if (!impl_) return;
  if (QWidget* w = impl_->view->widget()) w->update();
  impl_->engine->ScheduleFrame();
}

std::optional<intptr_t> ViewController::HandleTopLevelWindowProc(void*, unsigned, uintptr_t, intptr_t) {
  return std::nullopt;  // Qt routes its own window messages
}

// The Linux program's window.
struct RunnerWindow::Impl {
  QPointer<QWidget> window;
};

RunnerWindow::RunnerWindow() : impl_(std::make_unique<Impl>()) {}
RunnerWindow::~RunnerWindow() { delete impl_->window.data(); }

bool RunnerWindow::Create(const std::string& title, int x, int y, int width, int height) {
  ensureApplication();
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  window->move(x, y);
  window->resize(width, height);
  impl_->window = window;
  return true;
}

void RunnerWindow::SetContent(EngineView* view) {
  if (!impl_->window || !view) return;
  auto* content = static_cast<QWidget*>(view->GetNativeWindow());
  impl_->window->layout()->addWidget(content);
}

void RunnerWindow::Show() {
  if (impl_->window) impl_->window->show();
}

int RunnerWindow::ClientWidth() const {
  return impl_->window ? qRound(impl_->window->width() * impl_->window->devicePixelRatioF()) : 0;
}
int RunnerWindow::ClientHeight() const {
  return impl_->window ? qRound(impl_->window->height() * impl_->window->devicePixelRatioF()) : 0;
}

int RunMessageLoop() {
  ensureApplication()->exec();
  return 0;
}

}  // namespace engine
