#include "platform/share.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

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
  return g_share ? *g_share : system;
}

void Share::setInstance(Share* share) { g_share = share; }

void Share::copyText(const QString& value) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(value);
}

bool Share::saveCopy(const QString& file, const QString& target) {
  QFile source(file);
  if (!source.open(QIODevice::ReadOnly)) return false;
  // Written beside the target and moved into place: a failed copy never leaves half a file.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(1 << 16);
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) return false;
    if (out.write(chunk) != chunk.size()) return false;
  }
  return out.commit();
}

QCoro::Task<bool> Share::openFile(const QString& file) {
  engine::EncodableMap args;
  args[engine::EncodableValue("path")] = text(file);
  co_return co_await callShare("openFile", std::move(args));
}

QCoro::Task<bool> Share::email(const QString& subject, const QString& body) {
  engine::EncodableMap args;
  args[engine::EncodableValue("subject")] = text(subject);
  args[engine::EncodableValue("body")] = text(body);
  co_return co_await callShare("composeEmail", std::move(args));
}

void RecordingShare::copyText(const QString& value) { steps.append({QStringLiteral("copy"), {value}}); }

bool RecordingShare::saveCopy(const QString& file, const QString& target) {
  steps.append({QStringLiteral("save"), {file, target}});
  return answer;
}

QCoro::Task<bool> RecordingShare::openFile(const QString& file) {
  steps.append({QStringLiteral("open"), {file}});
  co_return answer;
}

QCoro::Task<bool> RecordingShare::email(const QString& subject, const QString& body) {
  steps.append({QStringLiteral("email"), {subject, body}});
  co_return answer;
}
