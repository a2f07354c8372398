#pragma once
// The message catalogue's data files as the checks read them: the key list, and one class's
// texts, straight from the source folder (QV_L10N_DATA_DIR), not from the generated classes.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace catalogue {

enum class Kind { Fixed, Params, Plural };

struct KeySpec {
  QString key;
  Kind kind = Kind::Fixed;
  int paramCount = 0;
  int countIndex = -1;  // plural keys: the parameter that holds the count
};

// The plural form names of the data, in CLDR order.
const QStringList& formNames();

// The 46 catalogue classes: the 44 languages, zh_Hant, zh_Hant_TW.
const QStringList& classCodes();

// The data folder the build points the tests at.
QString dataDir();

// Reads a JSON object file; on failure returns an empty object and sets *error.
QJsonObject readObject(const QString& path, QString* error);

// The ordered key list (keys.json); empty with *error set when it cannot be read.
QList<KeySpec> readKeys(QString* error);

// One class's file (<code>.json).
QJsonObject readClass(const QString& code, QString* error);

// The {n} placeholders a text uses.
QSet<int> placeholders(const QString& text);
// "{0} {2}" — for failure messages; "none" for an empty set.
QString describe(const QSet<int>& placeholders);

}  // namespace catalogue
