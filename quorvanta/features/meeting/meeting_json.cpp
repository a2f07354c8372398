/*
 * Reads values by their actual JSON type, never failing on an unexpected one.
 */
#include "features/meeting/meeting_json.h"

#include "core/json_util.h"

QString jsonText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return json::numberText(value);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.isNull() || value.isUndefined()) return {};
  // Only arrays and objects get this far.
  return QString::fromUtf8(json::encode(value));
}

// A number written as text gives the fallback too.
double jsonReal(const QJsonValue& value, double fallback) { return value.isDouble() ? value.toDouble() : fallback; }
