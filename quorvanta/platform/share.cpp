/*
 * Carries out the share choices through whichever Share is installed, the built-in one by default.
 * Saving a copy runs on a worker thread, opening a file is a plugin call made by callShare, and
 * e-mail tries the platform's mail program before falling back to that same plugin. Failures come
 * back as values: false, a CopyOutcome with its reason, or a MailOutcome.
 */
#include "platform/share.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "core/async.h"
#include "platform/channels.h"

namespace {

Share* g_share = nullptr;

QCoro::Task<bool> callShare(const char* method, engine::EncodableMap args) {
  co_return answeredTrue(
      co_await invokeMethod("quorvanta/share_sheet", method, engine::EncodableValue(std::move(args))));
}

engine::EncodableValue text(const QString& value) { return engine::EncodableValue(value.toStdString()); }

}  // namespace

Share& Share::instance() {
  static Share system;
  // The replacement is not owned here: whoever installs it keeps it alive until another one or
  // null is set.
  return g_share ? *g_share : system;
}

void Share::setInstance(Share* share) { g_share = share; }

void Share::copyText(const QString& value) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(value);
}

CopyOutcome copyFileReplacing(const QString& file, const QString& target) {
  // The user is told the system's reason; the log also names the step and the files.
  const auto failed = [&](const char* step, const QFileDevice& device) {
    qWarning("Could not save a copy of %s as %s: %s: %s", qPrintable(file), qPrintable(target), step,
             qPrintable(device.errorString()));
    return CopyOutcome{false, device.errorString()};
  };
  QFile source(file);
  if (!source.open(QIODevice::ReadOnly)) return failed("opening the file", source);
  // Written beside the target and moved into place: a failed copy never leaves half a file.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return failed("making the copy", out);
  while (!source.atEnd()) {
    // At most 65536 bytes are held at a time, whatever the file's size: 150000 bytes go as 65536,
    // 65536 and 18928.
    const QByteArray chunk = source.read(1 << 16);
    // An empty chunk alone is no failure; it counts as one only when the device also reports an
    // error.
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) return failed("reading the file", source);
    if (out.write(chunk) != chunk.size()) return failed("writing the copy", out);
  }
  // The target changes only here; each earlier return destroys the uncommitted QSaveFile, which
  // discards what was written.
  if (!out.commit()) return failed("moving the copy into place", out);
  return {true, {}};
}

QCoro::Task<CopyOutcome> Share::saveCopy(QString file, QString target) {
  co_return co_await QtConcurrent::run(&workers(), [file, target] { return copyFileReplacing(file, target); });
}

QCoro::Task<bool> Share::openFile(QString file) {
  engine::EncodableMap args;
  args[engine::EncodableValue("path")] = text(file);
  co_return co_await callShare("openFile", std::move(args));
}

QCoro::Task<MailOutcome> Share::email(QString subject, QString body, QStringList files) {
  if (co_await composeInMailProgram(subject, body, files)) co_return MailOutcome::Composed;
  // The last resort: a mailto address carries the subject and the body, not the files.
  engine::EncodableMap args;
  args[engine::EncodableValue("subject")] = text(subject);
  args[engine::EncodableValue("body")] = text(body);
  if (!co_await callShare("composeEmail", std::move(args))) co_return MailOutcome::NotStarted;
  // With one file, a true answer still gives ComposedWithoutFiles; with none, nothing was lost.
  co_return files.isEmpty() ? MailOutcome::Composed : MailOutcome::ComposedWithoutFiles;
}

bool Share::systemShareAvailable() const { return systemShareDialogAvailable(); }

QCoro::Task<bool> Share::systemShare(quintptr window, ShareRequest request) {
  co_return co_await showSystemShareDialog(window, std::move(request));
}
