// The engine on Qt under Linux: the view is a widget that holds the application's root component,
// and the program's window and message loop are Qt's (RunnerWindow, RunMessageLoop).

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "engine/engine.h"
#include "engine/runner.h"
#include "qt_engine.h"

namespace engine {
namespace {

using qt::EnsureApplication;

// The view is the container itself, placed in the program's Qt window.
class WidgetView : public qt::PlatformView {
 public:
  WidgetView() : widget_(qt::CreateRootContainer()) {}
  ~WidgetView() override { delete widget_.data(); }
  void* GetNativeWindow() override { return widget_.data(); }
  QWidget* container() const override { return widget_.data(); }

 private:
  QPointer<QWidget> widget_;
};

// Watches the close of the window that holds the content (its top-level window, once the program
// has placed it): the application may keep running with the window hidden.
class CloseGuard : public QObject {
 public:
  explicit CloseGuard(QWidget* content) : QObject(content), content_(content) { content->installEventFilter(this); }
  std::function<bool()> keepRunning;
  // The window was hidden rather than closed, and has not been shown since.
  bool hiddenOnClose = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == content_ && event->type() == QEvent::ParentChange) watchWindow();
    if (watched == window_ && event->type() == QEvent::Show) hiddenOnClose = false;
    if (watched == window_ && event->type() == QEvent::Close && window_ != content_ && keepRunning && keepRunning()) {
      event->ignore();
      window_->hide();
      hiddenOnClose = true;
      return true;
    }
    return false;
  }

 private:
  void watchWindow() {
    if (window_) window_->removeEventFilter(this);
    window_ = content_->window();
    if (window_ != content_) window_->installEventFilter(this);
  }
  QPointer<QWidget> content_;
  QPointer<QWidget> window_;
};

}  // namespace

ViewController::ViewController(int width, int height, const EngineProject& project) {
  EnsureApplication();
  AppEntryPoint entry = qt::LoadEntryPoint(project);
  if (!entry) return;

  impl_ = std::make_unique<Impl>();
  impl_->view = std::make_unique<WidgetView>();
  impl_->view->container()->resize(width, height);
  // The program's window is Qt's own: the widget's top-level window, and Qt's event loop.
  QPointer<QWidget> content = impl_->view->container();
  QPointer<CloseGuard> guard = new CloseGuard(content);
  qt::QtEngine::WindowActions window;
  window.quit = [] { QCoreApplication::quit(); };
  window.bringToFront = [content, guard] {
    if (!content) return;
    QWidget* top = content->window();
    if (!top->isVisible()) {
      // Not shown yet: it comes up with the first frame. Hidden on closing: it comes back.
      if (!guard || !guard->hiddenOnClose) return;
      top->show();
    }
    top->setWindowState((top->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    top->raise();
    top->activateWindow();
  };
  impl_->engine = std::make_unique<qt::QtEngine>(project.entryPointArguments, content.data(), std::move(window));
  guard->keepRunning = [engine = impl_->engine.get()] { return engine->KeepRunningOnClose(); };
  impl_->engine->StartApplication(entry);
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
  EnsureApplication();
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
  EnsureApplication()->exec();
  return 0;
}

}  // namespace engine
