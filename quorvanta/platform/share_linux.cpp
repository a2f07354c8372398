// The mail program and the system's share dialog on Linux and other Unix desktops: the new
// message goes to the desktop's mail program through xdg-email, which takes attachments; there is
// no share dialog of the system.
#include "platform/share.h"

#ifndef Q_OS_WIN

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "core/async.h"

namespace {

// xdg-email returns once the mail program has the message, except when it starts the mail program
// itself and waits for it: a program still running after this long has opened the message.
constexpr int kMailProgramStartMs = 5000;

}  // namespace

QCoro::Task<bool> composeInMailProgram(QString subject, QString body, QStringList files) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) co_return false;
  QStringList arguments{QStringLiteral("--utf8")};
  if (!subject.isEmpty()) arguments << QStringLiteral("--subject") << subject;
  if (!body.isEmpty()) arguments << QStringLiteral("--body") << body;
  for (const QString& file : files) arguments << QStringLiteral("--attach") << file;

  // Not owned by this wait: the mail program it started may run on after it, and deleting a running
  // QProcess would end it.
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  Completer<bool> taken;
  QObject::connect(process, &QProcess::errorOccurred, process, [process, taken](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      taken.complete(false);
      process->deleteLater();
    }
  });
  QObject::connect(process, &QProcess::finished, process, [process, taken](int code, QProcess::ExitStatus status) {
    taken.complete(status == QProcess::NormalExit && code == 0);
    process->deleteLater();
  });
  QTimer::singleShot(kMailProgramStartMs, process, [taken] { taken.complete(true); });
  process->start();
  co_return co_await taken;
}

void setMailLibraryForTest(const QString&) {}

bool systemShareDialogAvailable() { return false; }

QCoro::Task<bool> showSystemShareDialog(quintptr, ShareRequest) { co_return false; }

#endif
