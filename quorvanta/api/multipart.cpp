// Multipart bodies streamed from disk, and sending one.

#include "api/multipart.h"

#include "api/transport.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <cstring>

// Draws 40 characters from an alphabet of 62, which makes a clash with the uploaded content
// practically impossible; the parts are not searched for the boundary. It is fixed here because
// every part head and contentType() must carry the same one.
ProgressMultipartRequest::ProgressMultipartRequest() {
  static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  _boundary = "quorvanta-boundary-";
  QRandomGenerator* random = QRandomGenerator::system();
  for (int i = 0; i < 40; ++i) _boundary.append(alphabet[random->bounded(62)]);
}

// Only stores the finished part. Since finish() lays out all fields before the files, fields come
// first in the body whatever the order of the calls.
void ProgressMultipartRequest::addField(const QString& name, const QString& value) {
  QByteArray head = "--" + _boundary + "\r\ncontent-disposition: form-data; name=\"" + quoted(name) + "\"\r\n";
  bool ascii = true;
  // A single character from 0x80 up adds the charset header, which tells the receiver that the
  // bytes are UTF-8; pure ASCII values go without it.
  for (QChar c : value) ascii = ascii && c.unicode() < 0x80;
  if (!ascii) head += "content-type: text/plain; charset=utf-8\r\ncontent-transfer-encoding: binary\r\n";
  head += "\r\n";
  _fields.append(head + value.toUtf8() + "\r\n");
}

// Throws before anything is stored, so a failed call leaves the parts added so far unchanged.
void ProgressMultipartRequest::addFile(const QString& name, const QString& path, const QByteArray& contentType) {
  const QFileInfo info(path);
  QFile probe(path);
  if (!info.exists() || !info.isFile() || !probe.open(QIODevice::ReadOnly))
    throw FileError(QStringLiteral("Cannot open file: %1").arg(path));
  probe.close();
  const QByteArray head = "--" + _boundary + "\r\ncontent-type: " + contentType +
                          "\r\ncontent-disposition: form-data; name=\"" + quoted(name) + "\"; filename=\"" +
                          quoted(info.fileName()) + "\"\r\n\r\n";
  // The size measured here fixes the segment's length and with it the total, so the file must keep
  // its size until it has been sent.
  _files.append({head, path, info.size()});
}

// Turns the parts into a flat list of segments whose lengths add up to the exact body size. With a
// field of 100 bytes, a file head of 150 and a file of 1000, the line break adds 2 and the closing
// boundary 65, so the total is 1317.
void ProgressMultipartRequest::finish() {
  for (const QByteArray& field : _fields) _segments.append({field, {}, field.size()});
  for (const FilePart& file : _files) {
    _segments.append({file.head, {}, file.head.size()});
    _segments.append({{}, file.path, file.size});
    // A boundary must start on a new line. Fields already end with their own line break, but file
    // content does not.
    _segments.append({QByteArrayLiteral("\r\n"), {}, 2});
  }
  const QByteArray closing = "--" + _boundary + "--\r\n";
  _segments.append({closing, {}, closing.size()});
  _total = 0;
  for (const Segment& segment : _segments) _total += segment.length;
}

bool ProgressMultipartRequest::open(OpenMode mode) {
  _sent = 0;
  // Without QIODevice's own buffer there is no read-ahead, so the progress counts what the reader
  // really took.
  return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool ProgressMultipartRequest::seek(qint64 pos) {
  if (pos < 0 || pos > _total) return false;
  // Going back to the start means the body is produced again: count afresh.
  if (pos == 0) _sent = 0;
  return QIODevice::seek(pos);
}

// Walks the segments with `start` as each one's absolute offset and copies the parts that overlap
// the request. For segments of 100, 150 and 1000 bytes, a read of 400 at position 200 skips the
// first, takes 50 from the second and 350 from the third. QIODevice advances the position by the
// returned count.
qint64 ProgressMultipartRequest::readData(char* data, qint64 maxSize) {
  qint64 offset = pos();
  qint64 produced = 0;
  qint64 start = 0;
  for (const Segment& segment : _segments) {
    if (produced >= maxSize) break;
    const qint64 end = start + segment.length;
    if (offset >= start && offset < end) {
      const qint64 within = offset - start;
      const qint64 want = std::min(maxSize - produced, end - offset);
      qint64 got = 0;
      if (segment.path.isEmpty()) {
        memcpy(data + produced, segment.bytes.constData() + within, size_t(want));
        got = want;
      } else {
        got = readFile(segment.path, within, data + produced, want);
        // Bytes already copied from earlier segments are still handed over; -1 is returned only
        // when there are none.
        if (got < 0) return produced > 0 ? produced : -1;
        if (got == 0) break;
        // Read to its end: the file is not held open while the answer is awaited, so that the
        // caller can delete it then (Windows refuses to delete a file that is open).
        if (offset + got == end) _file.close();
      }
      produced += got;
      offset += got;
      // After a short file read the next segment must not follow, or its bytes would land where
      // the rest of the file belongs.
      if (got < want) break;
    }
    start = end;
  }
  if (produced > 0) {
    _sent += produced;
    // Bytes read again after a seek to a position other than 0 are counted twice, hence the cap at
    // the total.
    if (onProgress) onProgress(std::min(_sent, _total), _total);
  }
  return produced;
}

// Keeps a name inside its quoted header value: a quote would end the value and a line break the
// header line. For example, a"b becomes a%22b.
QByteArray ProgressMultipartRequest::quoted(const QString& text) {
  QByteArray out = text.toUtf8();
  out.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
  return out;
}

// One QFile serves all file segments and stays open between chunks, so consecutive reads go on
// without reopening or seeking. Returns the bytes read, 0 at the end of the file and -1 on
// failure.
qint64 ProgressMultipartRequest::readFile(const QString& path, qint64 at, char* data, qint64 want) {
  if (_file.fileName() != path || !_file.isOpen()) {
    _file.close();
    _file.setFileName(path);
    if (!_file.open(QIODevice::ReadOnly)) return -1;
  }
  if (_file.pos() != at && !_file.seek(at)) return -1;
  return _file.read(data, want);
}

// The parameters are taken by value because the coroutine outlives the caller's expression while
// it waits for the answer.
QCoro::Task<HttpAnswer> ServiceSession::_sendMultipart(QString path, std::shared_ptr<QIODevice> body, QByteArray contentType,
                                            qint64 contentLength, std::chrono::milliseconds headTimeout) {
  const QUrl url = QUrl::fromEncoded((_baseUrl + path).toUtf8(), QUrl::TolerantMode);
  QNetworkRequest req(url);
  for (const auto& [name, value] : _auth()) req.setRawHeader(name, value);
  req.setRawHeader("Content-Type", contentType);
  req.setHeader(QNetworkRequest::ContentLengthHeader, contentLength);
  if (!body->isOpen() && !body->open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("Cannot read the upload"));

  QNetworkReply* reply = _network->post(req, body.get());
  // The body stays alive as long as the reply that reads it.
  QObject::connect(reply, &QObject::destroyed, [keep = body] { Q_UNUSED(keep); });
  // The limit runs until the answer's status and headers have arrived; the body is then read
  // without a limit.
  co_return co_await receiveAnswer(reply, {headTimeout, true, QStringLiteral("The upload timed out")});
}
