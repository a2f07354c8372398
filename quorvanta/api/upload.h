#pragma once
// The recording upload: the recording's files and fields in one multipart request.

#include "api/domain_client.h"
#include <QDateTime>
#include <QStringList>

// Called with (bytes sent so far, total bytes) for every chunk of an upload's body.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

// The optional fields of a recording upload.
struct UploadFields {
  QStringList extraParts;  // further segment files, in order
  std::optional<int> durationSec;
  std::optional<QDateTime> startedAt;
  std::optional<QString> parentId;
  std::optional<QString> title;         // trimmed; left out when blank
  std::optional<QString> templateName;  // the form field "template"
  bool consentNoted = false;
  std::optional<QString> teamId;  // left out when empty
  QList<int> marks;               // left out when empty
};

class UploadClient : public DomainClient {
 public:
  explicit UploadClient(ServiceSession& session) : DomainClient(session) {}

  // Sends the recording's files and fields in one multipart request streamed from disk. Returns
  // the new meeting's id. An answer of 200 that names no meeting (not JSON, empty, cut short) is
  // an ApiException with that status: nothing shows the service kept the recording.
  QCoro::Task<QString> uploadMeeting(QString audioPath, UploadProgress onProgress,
                                     std::optional<QString> outputLanguage, std::optional<QString> tier,
                                     UploadFields fields = {});
  // The recording upload waits this long for the answer's head.
  static constexpr std::chrono::milliseconds kUploadHeadTimeout{std::chrono::seconds(600)};
  std::chrono::milliseconds uploadHeadTimeout{kUploadHeadTimeout};
};
