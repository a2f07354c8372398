#pragma once
// A folder that meetings are filed in.

#include <QJsonObject>
#include <QString>

namespace qv {

struct Folder {
  QString id;    // a text as it is, a whole number in plain digits; "" for any other kind
  QString name;  // "" when it is not a text
  // The service's whole answer: the home screen keeps the folders in its cache on disk.
  QJsonObject raw;

  static Folder fromJson(const QJsonObject& json);
  friend bool operator==(const Folder&, const Folder&) = default;
};

}  // namespace qv
