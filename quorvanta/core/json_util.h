#pragma once
// JSON helpers shared by the service client and the stores: decoding any JSON text (top-level
// scalars included), reading whole numbers, the text form of a number, bodies whose keys keep the
// order in which they were added, and typed reads that fail with JsonTypeError when an answer's
// shape is not what the reader expects.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/api_error.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>


namespace json {

// The value of a JSON text of any kind (object, array, string, number, bool, null); none for an
// empty text or a text that is not valid JSON.
std::optional<QJsonValue> decode(const QByteArray& utf8);
std::optional<QJsonValue> decode(const QString& text);

// Strict form: the value of the text, or JsonTypeError naming `what` when it is not valid JSON.
QJsonValue decodeStrict(const QByteArray& utf8, const QString& what);

// Compact JSON text of any value, a top-level scalar included (null for an undefined value).
QByteArray encode(const QJsonValue& value);

// A whole number held by the value: integral numbers only (3.0 counts, 3.5 does not).
std::optional<qint64> wholeNumber(const QJsonValue& value);

// The text form of a number: whole numbers as plain digits, others in their shortest
// round-trip form ("1.5"); empty for a value that is not a number.
QString numberText(const QJsonValue& value);

// A JSON object whose keys are written in the order they were added (QJsonObject sorts them).
class OrderedObject {
 public:
  OrderedObject() = default;
  OrderedObject(std::initializer_list<QPair<QString, QJsonValue>> fields);
  // The fields of an object, in the object's own (sorted) order.
  static OrderedObject fromObject(const QJsonObject& object);

  OrderedObject& add(const QString& key, const QJsonValue& value);
  bool isEmpty() const { return _fields.isEmpty(); }
  const QList<QPair<QString, QJsonValue>>& fields() const { return _fields; }
  QJsonObject toObject() const;
  QByteArray toJson() const;

 private:
  QList<QPair<QString, QJsonValue>> _fields;
};

// Typed reads. `what` names the value in the error text.
QJsonObject asObject(const QJsonValue& value, const QString& what);
QJsonArray asArray(const QJsonValue& value, const QString& what);
QString asString(const QJsonValue& value, const QString& what);
// A list whose every element is an object / a text.
QList<QJsonObject> asObjectList(const QJsonValue& value, const QString& what);
QStringList asStringList(const QJsonValue& value, const QString& what);

// Optional keys: absent or null give none; any other kind than the expected one is a type error.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key);
// A list that may be absent or null (then empty).
QList<QJsonObject> optionalObjectList(const QJsonObject& object, const QString& key);
QStringList optionalStringList(const QJsonObject& object, const QString& key);

// The name of a value's kind as used in error texts ("a map", "a list", "a text", ...).
QString kindName(const QJsonValue& value);

}  // namespace json

// The text form of a value as the minutes' free-form fields are shown: a text as it is, a number
// in its shortest form, true/false, the empty text for null or a missing value, JSON for the rest.
QString jsonText(const QJsonValue& value);

// A number as a real, or `fallback` when the value is missing or not a number.
double jsonReal(const QJsonValue& value, double fallback = 0);
