// The recording upload: the recording's files and fields in one multipart request.

#include "api/upload.h"
#include "api/transport.h"

#include "api/models/meeting.h"
#include "api/multipart.h"
#include "platform/analytics.h"

#include <QFileInfo>

namespace {

QString utcIso(const QDateTime& instant) {
  return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

}  // namespace

QCoro::Task<QString> UploadClient::uploadMeeting(QString audioPath, UploadProgress onProgress,
                                                       std::optional<QString> outputLanguage,
                                       std::optional<QString> tier, UploadFields fields) {
  auto body = std::make_shared<ProgressMultipartRequest>();
  body->onProgress = std::move(onProgress);
  body->addField(QStringLiteral("client_upload_id"), QFileInfo(audioPath).fileName());
  if (fields.durationSec) body->addField(QStringLiteral("duration_sec"), QString::number(*fields.durationSec));
  if (fields.startedAt && fields.startedAt->isValid())
    body->addField(QStringLiteral("started_at"), utcIso(*fields.startedAt));
  if (fields.parentId) body->addField(QStringLiteral("parent_id"), *fields.parentId);
  if (fields.title && !fields.title->trimmed().isEmpty())
    body->addField(QStringLiteral("title"), fields.title->trimmed());
  if (fields.templateName) body->addField(QStringLiteral("template"), *fields.templateName);
  if (fields.consentNoted) body->addField(QStringLiteral("consent_noted"), QStringLiteral("true"));
  if (fields.teamId && !fields.teamId->isEmpty()) body->addField(QStringLiteral("team_id"), *fields.teamId);
  if (outputLanguage && !outputLanguage->isEmpty()) body->addField(QStringLiteral("output_language"), *outputLanguage);
  if (tier && !tier->isEmpty()) body->addField(QStringLiteral("tier"), *tier);
  if (!fields.marks.isEmpty()) {
    QJsonArray marks;
    for (int mark : fields.marks) marks.append(mark);
    body->addField(QStringLiteral("marks"), QString::fromUtf8(json::encode(marks)));
  }
  // Every file is measured before anything is sent.
  body->addFile(QStringLiteral("audio"), audioPath, "application/octet-stream");
  for (const QString& part : fields.extraParts)
    body->addFile(QStringLiteral("audio"), part, "application/octet-stream");
  body->finish();

  const QByteArray contentType = body->contentType();
  const qint64 contentLength = body->size();
  const std::chrono::milliseconds limit = uploadHeadTimeout;
  const auto attempt = [this, body, contentType, contentLength, limit] {
    return _sendMultipart(QStringLiteral("/api/meetings"), body, contentType, contentLength, limit);
  };
  // No recovery from 401 and no repetition: the caller keeps a failed upload as a draft.
  const HttpAnswer answer = co_await _guardNet(attempt);

  const QJsonValue decoded = decodeAnswer(answer);
  if (answer.status == 200) {
    // Only an answer that names the new meeting shows the service kept the recording. Anything
    // else (a proxy's page, an empty or cut body) is a failure: the caller keeps the files, and
    // sending them again carries the same client_upload_id, which the service recognises.
    const QString id = qv::idTextOrEmpty(decoded.toObject().value(QStringLiteral("id")));
    if (id.isEmpty()) throw ApiException(Request::upload, answer.status);
    Analytics::recordingUploaded();  // not awaited; never fails
    co_return id;
  }
  std::optional<QString> detail = serverErrorMessage(decoded);
  if (detail) detail = _redact(*detail);
  std::optional<QJsonObject> errorBody;
  if (decoded.isObject()) errorBody = decoded.toObject();
  throw ApiException(Request::upload, answer.status, errorBody, detail);
}
