// A probe application library for quorvanta.exe with the real engine. It shows a root component,
// checks Qt's queue under the program's own message loop (a posted call, a timer, deleteLater, a
// message sent from a worker thread whose answer comes back on the UI thread), waits until the
// program has shown its window, describes how the root sits in it, takes a picture of the window
// and closes it. Lines go to the file named by QV_PROBE_LOG, the picture to QV_PROBE_SHOT.

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/binary_messenger.h"
#include "engine/engine.h"

namespace {

void say(const std::string& line) {
  const char* path = std::getenv("QV_PROBE_LOG");
  if (!path) return;
  if (FILE* file = std::fopen(path, "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

std::string size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

bool onUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Qt's queue under the host's loop: each check says its line when it happens.
void checkQueue(engine::AppHost* host, QWidget* root) {
  QMetaObject::invokeMethod(
      root, [] { say("posted"); }, Qt::QueuedConnection);
  QTimer::singleShot(30, root, [] { say("timer"); });
  auto* doomed = new QObject;
  QObject::connect(doomed, &QObject::destroyed, [] { say("deleted"); });
  doomed->deleteLater();
  engine::BinaryMessenger* messenger = host->messenger();
  std::thread([messenger] {
    messenger->Send("quorvanta.test/nobody", {1, 2, 3}, [](std::optional<engine::Bytes> reply) {
      say(std::string("no handler, answered on the ui thread: ") + (!reply && onUiThread() ? "yes" : "no"));
    });
  }).detach();
}

void describeAndClose(QWidget* root) {
  const HWND content = reinterpret_cast<HWND>(root->window()->winId());
  const HWND top = GetAncestor(content, GA_ROOT);
  wchar_t className[64] = {};
  GetClassNameW(top, className, 64);
  RECT client{};
  GetClientRect(top, &client);
  RECT inner{};
  GetClientRect(content, &inner);
  POINT origin{0, 0};
  MapWindowPoints(content, top, &origin, 1);
  const qreal ratio = root->devicePixelRatioF();
  say("shown in " + QString::fromWCharArray(className).toStdString() + " client " +
      size(client.right, client.bottom) + " content " + size(inner.right, inner.bottom) + " at " +
      std::to_string(origin.x) + "," + std::to_string(origin.y) + " root " +
      size(qRound(root->width() * ratio), qRound(root->height() * ratio)) +
      " child: " + (IsChild(top, content) ? "yes" : "no"));

  if (const char* shot = std::getenv("QV_PROBE_SHOT")) {
    RECT frame{};
    GetWindowRect(top, &frame);
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal screenRatio = screen->devicePixelRatio();
    // The frame in logical pixels, rounded inwards: a window that reaches the screen's edge at a
    // fractional scale would otherwise ask for a pixel beyond the screen, and get no picture.
    const int left = qCeil(frame.left / screenRatio);
    const int top = qCeil(frame.top / screenRatio);
    QPixmap picture = screen->grabWindow(0, left, top, qFloor(frame.right / screenRatio) - left,
                                         qFloor(frame.bottom / screenRatio) - top);
    say(std::string("picture saved: ") + (picture.save(QString::fromLocal8Bit(shot), "PNG") ? "yes" : "no"));
  }
  PostMessageW(top, WM_CLOSE, 0, 0);
}

}  // namespace

extern "C" __declspec(dllexport) void quorvanta_app_main(engine::AppHost* host) {
  std::string args = "entry:";
  for (const auto& a : host->arguments()) args += " [" + a + "]";
  say(args);

  auto* root = new QWidget;
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  palette.setColor(QPalette::Window, QColor(0x1f, 0x5f, 0xa8));
  palette.setColor(QPalette::WindowText, Qt::white);
  root->setPalette(palette);
  auto* layout = new QVBoxLayout(root);
  auto* title = new QLabel("Quorvanta probe");
  QFont font = title->font();
  font.setPointSize(20);
  title->setFont(font);
  layout->addWidget(title, 0, Qt::AlignHCenter);
  layout->addWidget(new QLabel("The application's root, embedded in the program's window."), 0, Qt::AlignHCenter);
  layout->addStretch();

  const HWND top = FindWindowW(L"HOST_RUNNER_WIN32_WINDOW", nullptr);
  say(std::string("hidden before the root: ") + (top && !IsWindowVisible(top) ? "yes" : "no"));
  host->setRootComponent(root);
  checkQueue(host, root);

  auto* poll = new QTimer(root);
  QObject::connect(poll, &QTimer::timeout, root, [root, poll] {
    const HWND content = reinterpret_cast<HWND>(root->window()->winId());
    const HWND window = GetAncestor(content, GA_ROOT);
    if (window == content || !IsWindowVisible(window)) return;
    poll->stop();
    // One more turn of the loop, so that the shown window has been painted.
    QTimer::singleShot(200, root, [root] { describeAndClose(root); });
  });
  poll->start(10);
}
