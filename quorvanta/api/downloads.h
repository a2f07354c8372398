#pragma once
// Meeting files and exports, downloaded as they arrive into the download folder: the app's own
// exports folder unless replaced.

#include "api/domain_client.h"
#include <QByteArray>
#include <QStringList>

// The name of an export file from the answer's Content-Disposition; "quorvanta-export.zip" when
// there is none or it is not a plain file name (".", "..", a slash, a backslash, a colon or a
// control character). Long names are shortened, keeping their extension.
QString exportFileName(const std::optional<QByteArray>& contentDisposition);

class DownloadsClient : public DomainClient {
 public:
  explicit DownloadsClient(ServiceSession& session) : DomainClient(session) {}

  // Each returns the path of the file written into the download folder.
  QCoro::Task<QString> downloadPdf(QString meetingId, QString title, std::optional<QString> language = std::nullopt,
                                   std::optional<QString> sections = std::nullopt);
  QCoro::Task<QString> downloadDocx(QString meetingId, QString title, std::optional<QString> language = std::nullopt,
                                    std::optional<QString> sections = std::nullopt);
  QCoro::Task<QString> downloadMd(QString meetingId, QString title, std::optional<QString> language = std::nullopt,
                                  std::optional<QString> sections = std::nullopt);
  QCoro::Task<QString> downloadTaskIcs(QString meetingId, int idx, QString taskText);
  QCoro::Task<QString> downloadPdfZip(QStringList meetingIds);
  QCoro::Task<QString> downloadExport();
  // The address of a meeting's audio for the player (the token in the query); no request.
  QString audioUrl(QString meetingId) const;
  static constexpr std::chrono::milliseconds kMeetingFileTimeout{std::chrono::seconds(90)};
  static constexpr std::chrono::milliseconds kExportTimeout{std::chrono::seconds(180)};
  std::chrono::milliseconds meetingFileTimeout{kMeetingFileTimeout};
  std::chrono::milliseconds exportTimeout{kExportTimeout};
  // The folder downloads are written to (the app's private exports folder, exportsDir(), unless
  // replaced). Downloaded files are readable by the user only.
  QString downloadFolder;

 private:
  friend class ApiTestPeer;

  // A meeting file: GET with the token in the query, one recovery after a 401, the whole answer
  // within the limit, written into the file under the file name as it arrives.
  QCoro::Task<QString> _download(QString path, std::optional<QString> language, QString fileName, Request request,
                                 std::optional<QString> sections = std::nullopt);
  // A GET of a token-carrying address with one recovery after a 401; the address is rebuilt
  // (with the current token) for each attempt. A 200 answer is written into the download folder,
  // as it arrives, under the name chosen from its Content-Disposition; other answers are kept in
  // memory.
  // An export: the answer as _fetchToFile writes it, under the name the service gives; a refusal
  // carries the service's message, with any token in it redacted.
  QCoro::Task<QString> _downloadExport(std::function<QString()> pathWithToken, Request request);
  QCoro::Task<HttpAnswer> _fetchToFile(std::function<QString()> pathWithToken, std::chrono::milliseconds timeout,
                                       std::function<QString(const QByteArray& contentDisposition)> fileName);
  QString _tokenQuery() const;
  // A file name made from a title: ASCII letters, digits, "_", "-" and blank runs as "-";
  // "quorvanta" when nothing is left; at most kSafeNameMax characters.
  static QString _safeName(QString title);
  static constexpr int kSafeNameMax = 80;
};
