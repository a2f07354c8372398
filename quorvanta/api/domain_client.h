#pragma once
// The base of the domain clients: each sends its requests through the one session's transport.

#include "api/session.h"

class QIODevice;

class DomainClient {
 protected:
  explicit DomainClient(ServiceSession& session) : _session(session) {}

  // The session's transport steps, as documented in api/session.h.
  QCoro::Task<QJsonValue> _send(QString method, QString path, SendOptions options);
  QCoro::Task<QJsonValue> _op(QString method, QString path, std::optional<json::OrderedObject> body, Request request,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));
  QCoro::Task<> _deleteUnlessGone(QString path, Request request);
  QCoro::Task<HttpAnswer> _guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt);
  QCoro::Task<HttpAnswer> _exchange(HttpRequest request);
  QCoro::Task<bool> _afterRefusal(std::optional<QString> sent);
  QCoro::Task<HttpAnswer> _sendMultipart(QString path, std::shared_ptr<QIODevice> body, QByteArray contentType,
                                         qint64 contentLength, std::chrono::milliseconds headTimeout);
  QString _redact(QString text) const;

  // The answers most requests have, read as the model type T (defined in api/transport.h):
  // one object (`what` names it in a failure), or the list of objects under `key` of a GET's answer.
  template <class T>
  QCoro::Task<T> _fetch(QString method, QString path, std::optional<json::OrderedObject> body, Request request,
                        const char* what, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  template <class T>
  QCoro::Task<QList<T>> _list(QString path, const char* key, Request request);

  ServiceSession& _session;
};
