#pragma once
// The tests' way to the service client's own steps: the JSON transport, the network guard and
// the helpers behind the downloads.

#include "api/api.h"
#include "api/transport.h"

class ApiTestPeer {
 public:
  static QCoro::Task<QJsonValue> send(QString method, QString path, SendOptions options = {}) {
    return Api::instance()._send(std::move(method), std::move(path), std::move(options));
  }
  static QCoro::Task<HttpAnswer> guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt) {
    return Api::instance()._guardNet(std::move(attempt));
  }
  static QCoro::Task<> deleteUnlessGone(QString path, Request request) {
    return Api::instance()._deleteUnlessGone(std::move(path), request);
  }
  static QString safeName(QString title) { return Api::_safeName(std::move(title)); }
  static constexpr int kSafeNameMax = Api::kSafeNameMax;
};
