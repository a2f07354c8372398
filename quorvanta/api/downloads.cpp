// Meeting files and exports, downloaded as they arrive into the download folder: the app's own
// exports folder unless replaced.

#include "api/downloads.h"
#include "api/transport.h"

#include "store/folders.h"

#include <QDir>
#include <QRegularExpression>

QString exportFileName(const std::optional<QByteArray>& contentDisposition) {
  static const QString kDefault = QStringLiteral("quorvanta-export.zip");
  if (!contentDisposition) return kDefault;
  // Captures up to a quote or semicolon, so `attachment; filename="a.zip"; size=3` gives a.zip.
  // The `filename*=` form does not match and leads to the default name.
  static const QRegularExpression pattern(QStringLiteral("filename=\"?([^\";]+)\"?"));
  const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(*contentDisposition));
  if (!match.hasMatch()) return kDefault;
  QString name = match.captured(1).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return kDefault;
  // A name with one of these characters is refused whole, not cleaned: a slash or colon could
  // point outside the download folder.
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      return kDefault;
  }
  constexpr int kMax = 120;
  if (name.size() > kMax) {
    // A suffix counts as an extension only up to 10 characters, dot included, and not when the dot
    // comes first. A 130-character name ending in .zip keeps its first 116 characters plus .zip,
    // 120 in all; without an extension it is simply cut at 120.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
    name = name.left(kMax - extension.size()) + extension;
  }
  return name;
}

// Characters outside the kept set are dropped, not replaced: "Q3 plan: Über" becomes
// "Q3-plan-ber".
QString DownloadsClient::_safeName(QString title) {
  QString kept;
  for (QChar c : title) {
    const ushort u = c.unicode();
    const bool ascii = u < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'));
    if (ascii || c.isSpace()) kept.append(c);
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  // Trimming comes first so that outer blanks leave no hyphens. Runs collapse after the dropping,
  // so "a & b" gives "a-b" with one hyphen.
  QString name = kept.trimmed().replace(blanks, QStringLiteral("-"));
  // Cut before trailing hyphens are removed, because the cut itself may end on one.
  if (name.size() > kSafeNameMax) name = name.left(kSafeNameMax);
  while (name.endsWith(QLatin1Char('-'))) name.chop(1);
  // Checked last, since a title such as "---" is emptied only by the hyphen removal.
  if (name.isEmpty()) name = QStringLiteral("quorvanta");
  return name;
}

// Reads the token held at the moment of the call, which is why the downloads build their address
// inside a function run for each attempt.
QString DownloadsClient::_tokenQuery() const { return QStringLiteral("token=") + encodeQueryValue(_session.token().value_or(QString())); }

// The address keeps the token of this call; once the token changes, it has to be asked for again.
QString DownloadsClient::audioUrl(QString meetingId) const {
  return _session.baseUrl() + meetingPath(meetingId) + QStringLiteral("/audio?") + _tokenQuery();
}

namespace {

// The name of an export file from the Content-Disposition value of its answer.
QString exportFileNameOf(const QByteArray& contentDisposition) {
  // A null value means the header was absent, an empty one that it named nothing; both end at the
  // default name.
  return exportFileName(contentDisposition.isNull() ? std::nullopt : std::optional<QByteArray>(contentDisposition));
}

}  // namespace

QCoro::Task<HttpAnswer> DownloadsClient::_fetchToFile(std::function<QString()> pathWithToken, std::chrono::milliseconds timeout,
                                          std::function<QString(const QByteArray& contentDisposition)> fileName) {
  // Settled once, so a repeated attempt writes to the same folder even if downloadFolder is
  // changed meanwhile.
  const QString folder = downloadFolder.isEmpty() ? exportsDir() : downloadFolder;
  if (folder.isEmpty()) throw FileError(QStringLiteral("Cannot make the folder for downloads"));
  // Captures copies because it may run a second time after a suspension. Only `this` is shared, so
  // the client must outlive the task.
  const auto attempt = [this, pathWithToken, timeout, folder, fileName] {
    HttpRequest request;
    request.method = "GET";
    request.path = pathWithToken();
    request.timeout = timeout;
    request.saveTo = SaveTo{folder, fileName};
    return _exchange(std::move(request));
  };
  // Taken before the attempt: the token held may have changed by the time a refusal arrives, and
  // _afterRefusal must be told which one was refused.
  const std::optional<QString> sent = _session.token();
  HttpAnswer answer = co_await _guardNet(attempt);
  // At most one repeat; a second 401 is returned like other statuses, and the callers turn it into
  // an ApiException.
  if (answer.status == 401) {
    if (co_await _afterRefusal(sent)) answer = co_await _guardNet(attempt);
  }
  co_return answer;
}

QCoro::Task<QString> DownloadsClient::_download(QString path, std::optional<QString> language, QString fileName,
                                    Request request, std::optional<QString> sections) {
  // `path` must not have a query of its own, as the "?" is added here. With language "de" and no
  // sections the address ends in "&lang=de" after the token.
  const auto address = [this, path, language, sections] {
    QString out = path + QLatin1Char('?') + _tokenQuery();
    if (language) out += QStringLiteral("&lang=") + encodeQueryValue(*language);
    if (sections) out += QStringLiteral("&sections=") + encodeQueryValue(*sections);
    return out;
  };
  // The name is fixed by the caller, so the answer's Content-Disposition is ignored.
  const HttpAnswer answer =
      co_await _fetchToFile(address, meetingFileTimeout, [fileName](const QByteArray&) { return fileName; });
  if (answer.status != 200) throw ApiException(request, answer.status);
  // Dereferenced only after the status check, since just a 200 answer is written to a file.
  co_return *answer.savedPath;
}

QCoro::Task<QString> DownloadsClient::downloadPdf(QString meetingId, QString title, std::optional<QString> language,
                                      std::optional<QString> sections) {
  co_return co_await _download(meetingPath(meetingId) + QStringLiteral("/pdf"), language,
                               _safeName(title) + QStringLiteral("-minutes.pdf"), Request::downloadPdf,
                               sections);
}

QCoro::Task<QString> DownloadsClient::downloadDocx(QString meetingId, QString title, std::optional<QString> language,
                                       std::optional<QString> sections) {
  co_return co_await _download(meetingPath(meetingId) + QStringLiteral("/docx"), language,
                               _safeName(title) + QStringLiteral("-minutes.docx"), Request::downloadDocx,
                               sections);
}

QCoro::Task<QString> DownloadsClient::downloadMd(QString meetingId, QString title, std::optional<QString> language,
                                     std::optional<QString> sections) {
  co_return co_await _download(meetingPath(meetingId) + QStringLiteral("/md"), language,
                               _safeName(title) + QStringLiteral("-transcript.md"),
                               Request::downloadTranscript, sections);
}

// A calendar event has no language or sections, so neither is added to its address.
QCoro::Task<QString> DownloadsClient::downloadTaskIcs(QString meetingId, int idx, QString taskText) {
  co_return co_await _download(
      meetingPath(meetingId) + QStringLiteral("/tasks/") + QString::number(idx) + QStringLiteral("/ics"), std::nullopt,
      _safeName(taskText) + QStringLiteral(".ics"), Request::downloadCalendarEvent);
}

QCoro::Task<QString> DownloadsClient::downloadPdfZip(QStringList meetingIds) {
  QStringList encoded;
  // Each id is encoded by itself and joined afterwards, which keeps the separating commas literal:
  // a1 and b2 give "ids=a1,b2".
  for (const QString& id : meetingIds) encoded.append(encodeQueryValue(id));
  const QString ids = encoded.join(QLatin1Char(','));
  co_return co_await _downloadExport(
      [this, ids] { return QStringLiteral("/api/export/pdfs?ids=") + ids + QLatin1Char('&') + _tokenQuery(); },
      Request::downloadPdfs);
}

QCoro::Task<QString> DownloadsClient::downloadExport() {
  co_return co_await _downloadExport([this] { return QStringLiteral("/api/export?") + _tokenQuery(); },
                                     Request::exportAll);
}

QCoro::Task<QString> DownloadsClient::_downloadExport(std::function<QString()> pathWithToken, Request request) {
  const HttpAnswer answer = co_await _fetchToFile(std::move(pathWithToken), exportTimeout, exportFileNameOf);
  if (answer.status != 200) {
    // A refused answer is kept in memory, so the service's message can still be read from it.
    const std::optional<QString> detail = serverErrorMessage(decodeAnswer(answer));
    // The address carried the token and the message might repeat it, hence the redaction. The
    // decoded body is not attached.
    throw ApiException(request, answer.status, std::nullopt,
                       detail ? std::optional<QString>(_redact(*detail)) : std::nullopt);
  }
  co_return *answer.savedPath;
}
