#include "api/models/home_tip.h"

#include <QJsonValue>

#include <cmath>

HomeTip HomeTip::fromJson(const QJsonObject& json) {
  HomeTip tip;
  const QJsonValue id = json.value(QStringLiteral("id"));
  if (id.isString()) {
    tip.id = id.toString();
  } else if (id.isDouble()) {
    const double d = id.toDouble();
    tip.id = std::floor(d) == d && std::abs(d) < 9.0e15 ? QString::number(qint64(d)) : QString::number(d);
  }
  tip.text = json.value(QStringLiteral("text")).toString();
  tip.route = json.value(QStringLiteral("route")).toString();
  return tip;
}
