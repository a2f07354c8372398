// The domain clients' way to the session's transport.

#include "api/domain_client.h"
#include "api/transport.h"

// This forward and the others below are not coroutines: each returns the session's own task, so
// the caller awaits the transport directly and its exceptions surface at that co_await.
QCoro::Task<QJsonValue> DomainClient::_send(QString method, QString path, SendOptions options) {
  return _session._send(std::move(method), std::move(path), std::move(options));
}

QCoro::Task<QJsonValue> DomainClient::_op(QString method, QString path, std::optional<json::OrderedObject> body,
                                          Request request, std::chrono::milliseconds timeout) {
  return _session._op(std::move(method), std::move(path), std::move(body), request, timeout);
}

QCoro::Task<> DomainClient::_deleteUnlessGone(QString path, Request request) {
  return _session._deleteUnlessGone(std::move(path), request);
}

// Takes a function that starts an attempt, not a started task, so a caller can pass the same one
// again for a second try, as DownloadsClient::_fetchToFile does.
QCoro::Task<HttpAnswer> DomainClient::_guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt) {
  return _session._guardNet(std::move(attempt));
}

QCoro::Task<HttpAnswer> DomainClient::_exchange(HttpRequest request) { return _session._exchange(std::move(request)); }

// `sent` is the token the refused request carried; a true result tells the caller to repeat its
// request once.
QCoro::Task<bool> DomainClient::_afterRefusal(std::optional<QString> sent) {
  return _session._afterRefusal(std::move(sent));
}

// The shared pointer lets the caller and the transport hold the body together.
QCoro::Task<HttpAnswer> DomainClient::_sendMultipart(QString path, std::shared_ptr<QIODevice> body,
                                                     QByteArray contentType, qint64 contentLength,
                                                     std::chrono::milliseconds headTimeout) {
  return _session._sendMultipart(std::move(path), std::move(body), std::move(contentType), contentLength, headTimeout);
}

QString DomainClient::_redact(QString text) const { return _session._redact(std::move(text)); }
