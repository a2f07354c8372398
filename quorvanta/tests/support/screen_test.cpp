#include "tests/support/screen_test.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "platform/notifications.h"
#include "ui/theme.h"

namespace qvtest {

QString outputDir() {
  QString dir = qEnvironmentVariable("QV_TEST_OUTPUT");
  if (dir.isEmpty()) dir = QDir::temp().filePath("quorvanta-test-output");
  QDir().mkpath(dir);
  return dir;
}

QString renderToPng(QWidget* widget, const QString& name, QSize size) {
  widget->resize(size);
  // Shown (offscreen) so that scroll areas settle their scroll bars as on screen.
  if (widget->isWindow() && !widget->isVisible()) widget->show();
  widget->ensurePolished();
  if (widget->layout()) widget->layout()->activate();
  QCoreApplication::processEvents();
  // A list lays its rows out on a timer after they change; the screen shows them a moment later,
  // and so does the rendering.
  for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>())
    if (view->isVisibleTo(widget)) view->doItemsLayout();
  QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2.0);
  image.fill(Qt::transparent);
  widget->render(&image);
  const QString path = QDir(outputDir()).filePath(name + ".png");
  image.save(path);
  return path;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(scaled(timeoutMs));
  while (!condition()) {
    if (deadline.hasExpired()) {
      // A process held off the CPU past the deadline still sees what became due meanwhile.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return condition();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

bool animationsDone() {
  for (QWidget* window : QApplication::topLevelWidgets())
    for (const QAbstractAnimation* animation : window->findChildren<const QAbstractAnimation*>())
      if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0) return false;
  return true;
}

bool waitForAnimations(int timeoutMs) {
  const bool done = waitUntil(animationsDone, timeoutMs);
  // A layer that has closed deletes itself once the loop comes round.
  runQueued();
  return done;
}

void runQueued() {
  // Each round runs what the previous one queued; a chain of resumptions is a few links long.
  for (int round = 0; round < 8; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void settle(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QStringList shownTexts(const QWidget* root) {
  QStringList texts;
  for (const QWidget* widget : root->findChildren<const QWidget*>()) {
    if (!widget->isVisibleTo(root)) continue;
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
      text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
      text = button->text().isEmpty() ? button->accessibleName() : button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
      text = edit->text();
    if (!text.isEmpty()) texts << text;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model()) {
      const QAbstractItemModel* model = view->model();
      for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QString shown = model->index(row, 0, view->rootIndex()).data(Qt::DisplayRole).toString();
        if (!shown.isEmpty()) texts << shown;
      }
    }
  }
  return texts;
}

::testing::AssertionResult shows(const QWidget* root, const QString& text) {
  const QStringList texts = shownTexts(root);
  for (const QString& shown : texts)
    if (shown.contains(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << '"' << text.toStdString()
                                       << "\" is not shown; shown: " << texts.join(QStringLiteral(" | ")).toStdString();
}

int fromStartEdge(const QWidget* within, const QRect& rect) {
  return within->isRightToLeft() ? within->width() - 1 - rect.right() : rect.left();
}

namespace {

std::atomic<int> g_missingWiringExpected{0};
QtMessageHandler g_previousHandler = nullptr;

// Passes every message on; the app's complaint about a window without its wiring also fails the
// running test (the complaint names the screen that asked).
void failOnMissingWiring(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  g_previousHandler(type, context, message);
  if (type == QtCriticalMsg && message.startsWith(QLatin1String("Quorvanta: no ")) && g_missingWiringExpected == 0)
    ADD_FAILURE() << message.toStdString() << " (install it on the test's window, as the app's window has it)";
}

}  // namespace

MissingWiringExpected::MissingWiringExpected() { ++g_missingWiringExpected; }
MissingWiringExpected::~MissingWiringExpected() { --g_missingWiringExpected; }

}  // namespace qvtest

// The test program's entry: one QApplication for all tests (offscreen unless told otherwise).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's warnings go to the test's output, also on Windows where Qt would send them to the
  // debugger when no console is attached.
  if (qEnvironmentVariableIsEmpty("QT_FORCE_STDERR_LOGGING")) qputenv("QT_FORCE_STDERR_LOGGING", "1");
  // The offscreen platform's font folder where the test run names one: under wine, which passes
  // no QT_* variable on, the offscreen platform reads fonts from that folder only.
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") && !qEnvironmentVariableIsEmpty("QV_TEST_FONT_DIR"))
    qputenv("QT_QPA_FONTDIR", qgetenv("QV_TEST_FONT_DIR"));
  QApplication app(argc, argv);
  qvtest::g_previousHandler = qInstallMessageHandler(qvtest::failOnMissingWiring);
  // Screens are rendered as the app shows them: with the app's theme.
  ui::Theme::install();
  // No test reaches the desktop's notifications or the user's reminders unless it installs a
  // notification service of its own.
  static NotificationService noNotifications;
  Notifier::setSystemServiceForTest(&noNotifications);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#ifdef Q_OS_WIN
  // The results are in: the program ends here, without the process exit's clean-up. Under wine
  // that clean-up now and then never ends: the system ends the other threads first, and when one
  // of them was just ending itself, it can leave the thread-key lock of the threads library inside
  // Qt's core library taken; that library's exit handlers (the C++ runtime deletes its thread-exit
  // key there) then wait for the lock for ever, with one thread left.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
  return result;
}
