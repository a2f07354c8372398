#pragma once
// The service client's transport types and answer readers, shared by the files of the client
// (not for callers, who include api/api.h).

#include "api/domain_client.h"
#include "api/session.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The options of one JSON request.
struct SendOptions {
  std::optional<json::OrderedObject> jsonBody;  // none sends no body at all
  std::chrono::milliseconds timeout{30000};     // one attempt, sending to the last byte
  bool withAuth = true;                         // token and time zone
  bool retry401 = true;                         // token recovery on a 401 answer
  Request request = Request::unnamed;           // what a failure names
};

// Where a 200 answer's body goes when it is written to disk as it arrives.
struct SaveTo {
  QString folder;
  // The file's name, chosen when the answer's head has arrived.
  std::function<QString(const QByteArray& contentDisposition)> fileName;
};

// One request as sent by an attempt.
struct HttpRequest {
  QByteArray method;
  QString path;  // already encoded, beginning with "/api/"
  QList<QPair<QByteArray, QByteArray>> headers;
  std::optional<QByteArray> body;
  std::chrono::milliseconds timeout{30000};
  std::optional<SaveTo> saveTo;  // none: the answer is read into memory
};

// One HTTP answer as read by an attempt.
struct HttpAnswer {
  int status = 0;
  QByteArray bytes;  // the raw body (empty when it went to a file or was too large)
  QByteArray contentType;
  QByteArray contentDisposition;
  bool tooLarge = false;             // the body was larger than ServiceSession::kMaxAnswerBytes and was not kept
  std::optional<QString> savedPath;  // the file a 200 answer was written to
};

// The body read with the character set its Content-Type names: JSON without one as UTF-8,
// anything else without one as ISO-8859-1. An unknown character set reads as UTF-8.
QString answerText(const HttpAnswer& answer);
// The JSON value of the body, read as answerText does; Undefined for an empty or invalid body.
// A UTF-8 body is parsed in place, without an intermediate text.
QJsonValue decodeAnswer(const HttpAnswer& answer);

// The credential store's key of the bearer token.
inline QString tokenKey() { return QStringLiteral("token"); }

// ---- readers of answers ------------------------------------------------------------------------

inline QString meetingPath(const QString& id) { return QStringLiteral("/api/meetings/") + encodePathSegment(id); }

inline QJsonObject objectAnswer(const QJsonValue& answer, const char* what) {
  return json::asObject(answer, QString::fromLatin1(what));
}

// The required list of objects under `key` of an object answer.
inline QList<QJsonObject> objectListAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asObjectList(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

// The required list under `key` of an object answer, its elements as they came.
inline QJsonArray arrayAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asArray(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

inline QStringList stringListAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asStringList(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

inline QJsonObject objectAt(const QJsonValue& answer, const char* key) {
  const QJsonObject object = json::asObject(answer, QStringLiteral("the answer"));
  return json::asObject(object.value(QLatin1String(key)), QStringLiteral("\"%1\"").arg(QLatin1String(key)));
}

// The objects of the list under `key` of an object answer, each read as a T.
template <class T>
QList<T> modelsAt(const QJsonValue& answer, const char* key) {
  QList<T> models;
  for (const QJsonObject& object : objectListAt(answer, key)) models.append(T::fromJson(object));
  return models;
}

template <class T>
QCoro::Task<T> DomainClient::_fetch(QString method, QString path, std::optional<json::OrderedObject> body,
                                    Request request, const char* what, std::chrono::milliseconds timeout) {
  const QJsonValue answer = co_await _op(std::move(method), std::move(path), std::move(body), request, timeout);
  co_return T::fromJson(objectAnswer(answer, what));
}

template <class T>
QCoro::Task<QList<T>> DomainClient::_list(QString path, const char* key, Request request) {
  co_return modelsAt<T>(co_await _op(QStringLiteral("GET"), std::move(path), std::nullopt, request), key);
}

// ---- reading an answer ---------------------------------------------------------------------------

class QNetworkReply;

// The time limit of one attempt: for the whole answer, or only until the answer's head.
struct AnswerLimit {
  std::chrono::milliseconds time;
  bool untilHead = false;
  QString timeoutText;  // the ConnectivityError's text when the limit runs out
};

// Waits for the reply (which it deletes later) and reads its answer: a 200 answer with `saveTo`
// is written into its file chunk by chunk as it arrives (FileError when that fails); any other
// answer is read into memory up to ServiceSession::kMaxAnswerBytes (more is dropped and marked tooLarge).
// ConnectivityError when no complete answer arrives.
QCoro::Task<HttpAnswer> receiveAnswer(QNetworkReply* reply, AnswerLimit limit, std::optional<SaveTo> saveTo = {});
