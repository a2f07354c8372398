#pragma once
// A bare HTTP server for large answers: every request gets one scripted 200 answer whose body of
// a given size is produced as the client takes it (a repeating byte pattern, never held whole), so
// that tests can see a large answer arrive without the server holding it. The body can stop after
// a number of bytes, either to hold there until resumed or to close the connection early.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

namespace apitest {

class StreamingServer : public QObject {
 public:
  // The byte at `offset` of every body.
  static char patternAt(qint64 offset) { return char('a' + offset % 26); }

  qint64 bodySize = 0;
  bool sendLength = true;  // a Content-Length header, or a body ended by closing
  QByteArray contentType = "application/zip";
  QByteArray contentDisposition;  // sent when not empty
  std::optional<qint64> holdAt;   // stop sending here until resume()
  std::optional<qint64> closeAt;  // close the connection here

  StreamingServer() {
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        _socket = socket;
        _request.clear();
        _sent = 0;
        _headSent = false;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
          _request += socket->readAll();
          if (!_headSent && _request.contains("\r\n\r\n")) sendMore();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this] { sendMore(); });
      }
    });
  }

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
  qint64 sent() const { return _sent; }
  void resume() {
    holdAt.reset();
    sendMore();
  }

 private:
  static constexpr qint64 kChunk = qint64(256) << 10;

  void sendMore() {
    if (!_socket || _socket->bytesToWrite() > 0) return;
    if (!_headSent) {
      QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n";
      if (sendLength) head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
      if (!contentDisposition.isEmpty()) head += "Content-Disposition: " + contentDisposition + "\r\n";
      _socket->write(head + "\r\n");
      _headSent = true;
      return;
    }
    if (closeAt && _sent >= *closeAt) return _socket->disconnectFromHost();
    if (holdAt && _sent >= *holdAt) return;
    if (_sent >= bodySize) return _socket->disconnectFromHost();
    qint64 end = std::min(bodySize, _sent + kChunk);
    if (holdAt) end = std::min(end, *holdAt);
    if (closeAt) end = std::min(end, *closeAt);
    static const QByteArray pattern = [] {
      QByteArray out(kChunk + 26, Qt::Uninitialized);
      for (qint64 i = 0; i < out.size(); ++i) out[i] = patternAt(i);
      return out;
    }();
    const QByteArray chunk = pattern.mid(_sent % 26, end - _sent);
    _sent = end;
    _socket->write(chunk);
  }

  QTcpServer _server;
  QPointer<QTcpSocket> _socket;
  QByteArray _request;
  qint64 _sent = 0;
  bool _headSent = false;
};

}  // namespace apitest
