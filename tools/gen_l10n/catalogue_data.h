// The message catalogue as gen_l10n reads it: the ordered key list and one text table per class.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>

namespace genl10n {

// A data error; the message names the file and the key.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Kind { Fixed, Params, Plural };
enum class ParamType { String, Int };

struct Param {
  QString name;   // as in the key list
  QString ident;  // a valid C++ identifier for it
  ParamType type = ParamType::String;
};

struct Key {
  QString name;   // the message key
  QString ident;  // the member's C++ name (the key, unless it is a C++ keyword)
  Kind kind = Kind::Fixed;
  QList<Param> params;
  int count = -1;  // plural keys: index of the count parameter
};

// A text cut at its placeholders: literal pieces and parameter references, in order.
struct Piece {
  int param = -1;  // -1: literal
  QString literal;
};

struct Text {
  QString raw;  // as in the data file, for comparisons
  QList<Piece> pieces;
  bool usesParam(int index) const;
};

// The plural forms in CLDR order.
enum PluralFormIndex { Zero, One, Two, Few, Many, Other, FormCount };
extern const std::array<const char*, FormCount> kFormNames;

// One key's text in one class: a single text, or plural forms (Other always present).
struct Entry {
  bool plural = false;
  Text text;
  std::array<std::optional<Text>, FormCount> forms;
  bool sameAs(const Entry& other) const;
};

struct LocaleClass {
  QString code;       // "de", "zh_Hant_TW"
  QString className;  // "AppLocalizationsDe"
  QString baseClass;  // "AppLocalizations", or "AppLocalizationsZh" for Traditional Chinese
  QString fileStem;   // "app_localizations_zh_hant_tw"
  // One slot per key: the entry that this class's data file gives, if any.
  QList<std::optional<Entry>> given;
  // One slot per key: the text this class answers (own, inherited from zh, or English).
  QList<Entry> effective;
  int sameAsEnglish = 0;
};

struct Catalogue {
  QList<Key> keys;
  QList<LocaleClass> classes;  // in the order of the supported locales
  QStringList warnings;
};

// The 46 locale codes of the catalogue, in order.
const QStringList& localeCodes();

// Reads and checks <dir>/keys.json and <dir>/<code>.json for every locale code.
// Throws DataError on the first fault.
Catalogue loadCatalogue(const QString& dir);

// Cuts a text at its placeholders {0}, {1}, …; throws on a placeholder that the key does not have.
Text parseText(const QString& raw, int paramCount, const QString& where);

}  // namespace genl10n
