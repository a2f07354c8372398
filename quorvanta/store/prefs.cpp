/*
 * Puts typed reads and writes over a single QSettings INI store. Booleans, numbers and lists are
 * written as text, and each getter parses its own form, falling back to the default when the text
 * does not fit. Access goes through settings(), which opens the store on first use, so replacing
 * the store redirects later calls.
 */
#include "store/prefs.h"

#include "core/json_util.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// Members are destroyed in reverse order, so the settings write their pending changes while the
// temporary folder still exists.
struct Store {
  std::unique_ptr<QTemporaryDir> tempDir;
  std::unique_ptr<QSettings> settings;
};

Store& store() {
  static Store s;
  if (!s.settings) {
    s.settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Haldricor"),
                                             QStringLiteral("Quorvanta"));
  }
  return s;
}

QSettings& settings() { return *store().settings; }

}  // namespace

std::optional<QString> Prefs::string(const QString& key) {
  const QVariant v = settings().value(key);
  if (!v.isValid()) return std::nullopt;
  // QSettings reads an unquoted INI value with commas as a list; such a value counts as absent
  // here.
  if (v.typeId() == QMetaType::QStringList) return std::nullopt;
  return v.toString();
}

QString Prefs::getString(const QString& key, const QString& defaultValue) { return string(key).value_or(defaultValue); }

void Prefs::setString(const QString& key, const QString& value) { settings().setValue(key, value); }

bool Prefs::getBool(const QString& key, bool defaultValue) {
  const QVariant v = settings().value(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  // An absent key gives an empty text, which matches neither word and so ends at the default.
  const QString text = v.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return defaultValue;
}

void Prefs::setBool(const QString& key, bool value) {
  settings().setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

qint64 Prefs::getInt(const QString& key, qint64 defaultValue) {
  const QVariant v = settings().value(key);
  if (!v.isValid()) return defaultValue;
  bool ok = false;
  const qint64 n = v.toString().toLongLong(&ok);
  // The whole text has to be a number: "12" reads as 12, "12abc" as the default.
  return ok ? n : defaultValue;
}

void Prefs::setInt(const QString& key, qint64 value) { settings().setValue(key, QString::number(value)); }

QStringList Prefs::getStringList(const QString& key, const QStringList& defaultValue) {
  // Lists are kept as a JSON array text, so that a one-element list, an empty list and a text
  // stay apart in the INI format.
  const QVariant v = settings().value(key);
  if (!v.isValid() || v.typeId() == QMetaType::QStringList) return defaultValue;
  const auto decoded = json::decode(v.toString());
  if (!decoded || !decoded->isArray()) return defaultValue;
  QStringList out;
  for (const QJsonValue& element : decoded->toArray()) {
    // One element of another kind rejects the whole list: ["a",1] gives the default, not ["a"].
    if (!element.isString()) return defaultValue;
    out.append(element.toString());
  }
  return out;
}

void Prefs::setStringList(const QString& key, const QStringList& value) {
  settings().setValue(key, QString::fromUtf8(json::encode(QJsonArray::fromStringList(value))));
}

bool Prefs::contains(const QString& key) { return settings().contains(key); }

// QSettings also removes the keys below this one, and an empty key clears everything.
void Prefs::remove(const QString& key) { settings().remove(key); }

QStringList Prefs::keysIn(const QString& group) {
  QSettings& s = settings();
  // The group prefixes every access to the shared object until endGroup, so nothing else may read
  // or write in between.
  s.beginGroup(group);
  const QStringList keys = s.childKeys();
  s.endGroup();
  return keys;
}

void Prefs::copy(const QString& from, const QString& to) {
  const QVariant value = settings().value(from);
  if (value.isValid()) settings().setValue(to, value);
}

bool Prefs::sync() {
  settings().sync();
  return settings().status() == QSettings::NoError;
}

void Prefs::useTemporaryFile() {
  Store& s = store();
  // The old settings go first, because their destructor still writes to a file in the folder
  // replaced next.
  s.settings.reset();
  s.tempDir = std::make_unique<QTemporaryDir>();
  s.settings = std::make_unique<QSettings>(s.tempDir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
}

QString Prefs::fileName() { return settings().fileName(); }
