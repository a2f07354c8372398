#pragma once
// Fixtures of the meeting tests written as JSON text.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace meetingtest {

inline QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }
inline QJsonArray array(const char* json) { return QJsonDocument::fromJson(json).array(); }
inline QJsonValue value(const char* json) {
  return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}
inline QList<QJsonObject> objects(const char* json) {
  QList<QJsonObject> list;
  for (const QJsonValue& v : array(json)) list << v.toObject();
  return list;
}

}  // namespace meetingtest
