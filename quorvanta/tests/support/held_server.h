#pragma once
// A bare HTTP server that holds every request it gets until the test answers it: for what a page
// does with an answer that arrives after the page has gone. Point the client at baseUrl(), wait
// until held() counts the request, close the page, then answer().

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <utility>

namespace apitest {

class HeldServer : public QObject {
 public:
  HeldServer() {
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
          const bool complete = head->contains("\r\n\r\n");
          *head += socket->readAll();
          if (!complete && head->contains("\r\n\r\n")) _held.append(socket);
        });
      }
    });
  }

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }

  // The requests whose head has arrived and that have no answer yet.
  qsizetype held() const { return _held.size(); }

  // Answers every held request with `status` and the JSON `body`, and closes its connection.
  void answer(int status, const QByteArray& body) {
    for (const QPointer<QTcpSocket>& socket : std::exchange(_held, {})) {
      if (!socket) continue;
      socket->write("HTTP/1.1 " + QByteArray::number(status) +
                    " Held\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
      socket->disconnectFromHost();
    }
  }

 private:
  QTcpServer _server;
  QList<QPointer<QTcpSocket>> _held;
};

}  // namespace apitest
