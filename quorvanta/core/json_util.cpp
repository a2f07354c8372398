/*
 * Turns JSON text into Qt values and back, and checks the kind of a value before it is read.
 * Decoding and encoding both pass a scalar through a one-element array, because QJsonDocument
 * holds only arrays and objects at the top. The typed readers build on asObject, asArray and
 * asString, which throw through fail, and the optional readers filter out absent and null keys
 * before they call them.
 */
#include "core/json_util.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace json {

std::optional<QJsonValue> decode(const QByteArray& utf8) {
  if (utf8.trimmed().isEmpty()) return std::nullopt;
  // Qt's document parser takes only objects and arrays at the top; a one-element array around
  // the text reads every kind. The element count guards against texts such as "1,2".
  QByteArray wrapped;
  wrapped.reserve(utf8.size() + 2);
  wrapped.append('[').append(utf8).append(']');
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  const QJsonArray array = doc.array();
  if (array.size() != 1) return std::nullopt;
  return array.at(0);
}

std::optional<QJsonValue> decode(const QString& text) { return decode(text.toUtf8()); }

QJsonValue decodeStrict(const QByteArray& utf8, const QString& what) {
  const auto value = decode(utf8);
  if (!value) throw JsonTypeError(QStringLiteral("%1 is not valid JSON").arg(what));
  return *value;
}

QByteArray encode(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  QByteArray text =
      QJsonDocument(QJsonArray{value.isUndefined() ? QJsonValue() : value}).toJson(QJsonDocument::Compact);
  // Cuts off the brackets of the wrapping array: the number 5 is written as "[5]" and returned as
  // "5".
  return text.mid(1, text.size() - 2);
}

std::optional<qint64> wholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  // The variant shows whether Qt holds the number as an integer. Reading it that way keeps all
  // digits of integers beyond 2^53, which a double would round.
  const QVariant variant = value.toVariant();
  if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) return variant.toLongLong();
  const double d = value.toDouble();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The limits lie just inside the qint64 range (about 9.22e18), since casting a double outside
  // that range is undefined behaviour.
  if (d < -9.2e18 || d > 9.2e18) return std::nullopt;
  return static_cast<qint64>(d);
}

QString numberText(const QJsonValue& value) {
  if (!value.isDouble()) return {};
  if (const auto whole = wholeNumber(value)) return QString::number(*whole);
  // Reached by fractions and by whole numbers beyond wholeNumber's limits, so 1e19 comes out in
  // exponent form, not as plain digits.
  return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// Goes through add, so a key listed twice keeps its first place and takes its last value.
OrderedObject::OrderedObject(std::initializer_list<QPair<QString, QJsonValue>> fields) {
  for (const auto& f : fields) add(f.first, f.second);
}

OrderedObject OrderedObject::fromObject(const QJsonObject& object) {
  OrderedObject out;
  for (auto it = object.begin(); it != object.end(); ++it) out.add(it.key(), it.value());
  return out;
}

// Replaces the value of a key already present without moving it: adding a, b, then a again still
// writes a first. Keys therefore stay unique, at the cost of a linear search for each add.
OrderedObject& OrderedObject::add(const QString& key, const QJsonValue& value) {
  for (auto& f : _fields) {
    if (f.first == key) {
      f.second = value;
      return *this;
    }
  }
  _fields.append({key, value});
  return *this;
}

// The order of adding is lost here. Inserting an undefined value into a QJsonObject removes the
// key, whereas toJson writes such a field as null.
QJsonObject OrderedObject::toObject() const {
  QJsonObject out;
  for (const auto& f : _fields) out.insert(f.first, f.second);
  return out;
}

QByteArray OrderedObject::toJson() const {
  QByteArray out = "{";
  bool first = true;
  for (const auto& f : _fields) {
    if (!first) out.append(',');
    first = false;
    // The key is encoded as a JSON string too, so quotes and control characters in it are escaped.
    // Only this level keeps its order of adding; a nested QJsonObject is written in its own sorted
    // order.
    out.append(encode(QJsonValue(f.first))).append(':').append(encode(f.second));
  }
  out.append('}');
  return out;
}

QString kindName(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a bool");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("a map");
    case QJsonValue::Undefined: break;
  }
  // QJsonObject::value returns an undefined value for an absent key, which is why that kind reads
  // as missing.
  return QStringLiteral("missing");
}

namespace {
[[noreturn]] void fail(const QString& what, const QString& expected, const QJsonValue& got) {
  throw JsonTypeError(
      QStringLiteral("Unexpected answer: %1 should be %2 but is %3").arg(what, expected, kindName(got)));
}
}  // namespace

QJsonObject asObject(const QJsonValue& value, const QString& what) {
  // Without this check toObject would return an empty object for another kind, and the wrong shape
  // would pass unnoticed. asArray and asString check first for the same reason.
  if (!value.isObject()) fail(what, QStringLiteral("a map"), value);
  return value.toObject();
}

QJsonArray asArray(const QJsonValue& value, const QString& what) {
  if (!value.isArray()) fail(what, QStringLiteral("a list"), value);
  return value.toArray();
}

QString asString(const QJsonValue& value, const QString& what) {
  if (!value.isString()) fail(what, QStringLiteral("a text"), value);
  return value.toString();
}

// The first element of the wrong kind throws, so a caller never receives a partial list. The error
// names the list followed by "element", without the position.
QList<QJsonObject> asObjectList(const QJsonValue& value, const QString& what) {
  QList<QJsonObject> out;
  for (const QJsonValue& element : asArray(value, what))
    out.append(asObject(element, what + QStringLiteral(" element")));
  return out;
}

QStringList asStringList(const QJsonValue& value, const QString& what) {
  QStringList out;
  for (const QJsonValue& element : asArray(value, what))
    out.append(asString(element, what + QStringLiteral(" element")));
  return out;
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  // Only absent and null count as none; an empty text is returned as a value.
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  return asString(v, QStringLiteral("\"%1\"").arg(key));
}

std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  return asObject(v, QStringLiteral("\"%1\"").arg(key));
}

QList<QJsonObject> optionalObjectList(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  if (v.isUndefined() || v.isNull()) return {};
  return asObjectList(v, QStringLiteral("\"%1\"").arg(key));
}

QStringList optionalStringList(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  if (v.isUndefined() || v.isNull()) return {};
  return asStringList(v, QStringLiteral("\"%1\"").arg(key));
}

}  // namespace json

QString jsonText(const QJsonValue& value) {
  // Texts are returned before encode could put quotes around them and escape their characters.
  if (value.isString()) return value.toString();
  if (value.isDouble()) return json::numberText(value);
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.isNull() || value.isUndefined()) return {};
  return QString::fromUtf8(json::encode(value));
}

double jsonReal(const QJsonValue& value, double fallback) { return value.isDouble() ? value.toDouble() : fallback; }
