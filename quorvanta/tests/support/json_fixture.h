#pragma once
// Fixtures of the meeting tests written as JSON text.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "api/models/meeting.h"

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

// Transcript segments and meeting list entries read from JSON text as the service sends them.
inline QList<qv::Segment> segmentList(const char* json) {
  QList<qv::Segment> list;
  for (const QJsonValue& v : array(json)) list << qv::Segment::fromJson(v);
  return list;
}
inline QList<qv::MeetingSummary> summaries(const char* json) {
  QList<qv::MeetingSummary> list;
  for (const QJsonValue& v : array(json)) list << qv::MeetingSummary::fromJson(v.toObject());
  return list;
}

}  // namespace meetingtest
