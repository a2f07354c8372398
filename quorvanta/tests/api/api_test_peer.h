#pragma once
// The tests' way to the service client's own steps: the JSON transport, the network guard and
// the helpers behind the downloads.

#include "api/api.h"
#include "api/transport.h"

class ApiTestPeer {
 public:
  static QCoro::Task<QJsonValue> send(QString method, QString path, SendOptions options = {}) {
    return Api::instance().session()._send(std::move(method), std::move(path), std::move(options));
  }
  static QCoro::Task<HttpAnswer> guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt) {
    return Api::instance().session()._guardNet(std::move(attempt));
  }
  static QCoro::Task<> deleteUnlessGone(QString path, Request request) {
    return Api::instance().session()._deleteUnlessGone(std::move(path), request);
  }
  // Replaces the token held now without storing or remembering it, as if it had not been read yet.
  static void setToken(std::optional<QString> token) { Api::instance().session()._token = std::move(token); }
  static QString safeName(QString title) { return DownloadsClient::_safeName(std::move(title)); }
  static constexpr int kSafeNameMax = DownloadsClient::kSafeNameMax;
};
