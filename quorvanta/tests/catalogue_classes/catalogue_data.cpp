/*
 * Loads the catalogue's JSON files from the data folder for the checks and offers small helpers on
 * their texts. Each read opens and parses its file afresh; what stays in memory is the two name
 * lists and the placeholder pattern. A failed read writes the caller's error string and returns an
 * empty result, while a successful one leaves the string as it was, so a caller can pass one
 * string that starts empty through several reads and test it afterwards.
 */
#include "catalogue_data.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace catalogue {

const QStringList& formNames() {
  static const QStringList names{"zero", "one", "two", "few", "many", "other"};
  return names;
}

const QStringList& classCodes() {
  static const QStringList codes{"ar", "bn", "ca", "cs", "da", "de", "el", "en", "es",      "fi",        "fil", "fr",
                                 "gu", "he", "hi", "hr", "hu", "id", "it", "ja", "kn",      "ko",        "ml",  "mr",
                                 "ms", "nb", "nl", "or", "pa", "pl", "pt", "ro", "ru",      "sk",        "sl",  "sv",
                                 "ta", "te", "th", "tr", "uk", "ur", "vi", "zh", "zh_Hant", "zh_Hant_TW"};
  return codes;
}

QString dataDir() { return QStringLiteral(QV_L10N_DATA_DIR); }

QJsonObject readObject(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = path + ": " + file.errorString();
    return {};
  }
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
  if (parse.error != QJsonParseError::NoError) {
    *error = QStringLiteral("%1: %2 at offset %3").arg(path, parse.errorString()).arg(parse.offset);
    return {};
  }
  if (!doc.isObject()) {
    *error = path + ": not a JSON object";
    return {};
  }
  return doc.object();
}

QList<KeySpec> readKeys(QString* error) {
  const QString path = QDir(dataDir()).filePath("keys.json");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = path + ": " + file.errorString();
    return {};
  }
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
  // Valid JSON that is not an array ends here too; the parser's text in brackets then reports no
  // error.
  if (parse.error != QJsonParseError::NoError || !doc.isArray()) {
    *error = path + ": not a JSON array (" + parse.errorString() + ")";
    return {};
  }
  QList<KeySpec> keys;
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    KeySpec spec;
    spec.key = o.value("key").toString();
    const QString kind = o.value("kind").toString();
    if (kind == "params") {
      spec.kind = Kind::Params;
    } else if (kind == "plural") {
      spec.kind = Kind::Plural;
      // A count that is absent or not a whole number becomes -1, the value that keys of the other
      // kinds keep.
      spec.countIndex = o.value("count").toInt(-1);
    } else if (kind != "fixed") {
      *error = QStringLiteral("%1: key \"%2\" has the unknown kind \"%3\"").arg(path, spec.key, kind);
      // The keys read so far are dropped, so a caller gets the whole list or none of it.
      return {};
    }
    spec.paramCount = int(o.value("params").toArray().size());
    keys.append(spec);
  }
  return keys;
}

QJsonObject readClass(const QString& code, QString* error) {
  return readObject(QDir(dataDir()).filePath(code + ".json"), error);
}

QSet<int> placeholders(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("\\{(\\d+)\\}"));
  QSet<int> found;
  // "{1} of {0}, {1}" gives 0 and 1: the capture leaves out the braces, and the set keeps a
  // repeated number once.
  for (const auto& m : pattern.globalMatch(text)) found.insert(m.captured(1).toInt());
  return found;
}

QString describe(const QSet<int>& placeholders) {
  if (placeholders.isEmpty()) return QStringLiteral("none");
  // A QSet has no fixed order; sorting makes the set of 2 and 0 read "{0} {2}" on each run.
  QList<int> sorted(placeholders.begin(), placeholders.end());
  std::sort(sorted.begin(), sorted.end());
  QStringList parts;
  for (int n : sorted) parts << QStringLiteral("{%1}").arg(n);
  return parts.join(' ');
}

}  // namespace catalogue
