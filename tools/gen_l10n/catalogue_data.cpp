/*
 * Reads a directory of JSON message data, one key list plus one text table per locale, and turns
 * it into a checked Catalogue. loadCatalogue drives the work: readKeys fixes the key order,
 * readEntry and parseText cut each locale's values into pieces, and a last pass fills gaps so that
 * each class has an effective entry per key. The per-key lists are parallel, so a key's position
 * in keys.json is its index in given and effective too. Faults in the data end the load with a
 * DataError that says where, while doubtful but usable data only adds a warning.
 */
#include "catalogue_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

namespace genl10n {

// The order must match PluralFormIndex: readEntry uses a name's position here directly as the slot
// in Entry::forms.
const std::array<const char*, FormCount> kFormNames = {"zero", "one", "two", "few", "many", "other"};

// Each code gives a data file name, a class name and a file stem, and the order here becomes the
// order of Catalogue::classes. "en" and "zh" must stay in the list, because loadCatalogue looks
// both up and dereferences the results directly.
const QStringList& localeCodes() {
  static const QStringList codes = {
      "ar", "bn", "ca", "cs", "da", "de", "el", "en", "es", "fi", "fil", "fr", "gu",      "he",         "hi", "hr",
      "hu", "id", "it", "ja", "kn", "ko", "ml", "mr", "ms", "nb", "nl",  "or", "pa",      "pl",         "pt", "ro",
      "ru", "sk", "sl", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi",  "zh", "zh_Hant", "zh_Hant_TW",
  };
  return codes;
}

namespace {

// Being noreturn, it lets callers use a value straight after its check, with no else branch.
[[noreturn]] void fail(const QString& message) { throw DataError(message.toStdString()); }

// Matching is case-sensitive, so "new" is a keyword and "New" is not. The Qt macros count as well
// because the preprocessor would replace them wherever they stood as identifiers.
bool isCppKeyword(const QString& name) {
  static const QSet<QString> keywords = {
      "alignas",
      "alignof",
      "and",
      "and_eq",
      "asm",
      "auto",
      "bitand",
      "bitor",
      "bool",
      "break",
      "case",
      "catch",
      "char",
      "char8_t",
      "char16_t",
      "char32_t",
      "class",
      "compl",
      "concept",
      "const",
      "consteval",
      "constexpr",
      "constinit",
      "const_cast",
      "continue",
      "co_await",
      "co_return",
      "co_yield",
      "decltype",
      "default",
      "delete",
      "do",
      "double",
      "dynamic_cast",
      "else",
      "enum",
      "explicit",
      "export",
      "extern",
      "false",
      "float",
      "for",
      "friend",
      "goto",
      "if",
      "inline",
      "int",
      "long",
      "mutable",
      "namespace",
      "new",
      "noexcept",
      "not",
      "not_eq",
      "nullptr",
      "operator",
      "or",
      "or_eq",
      "private",
      "protected",
      "public",
      "register",
      "reinterpret_cast",
      "requires",
      "return",
      "short",
      "signed",
      "sizeof",
      "static",
      "static_assert",
      "static_cast",
      "struct",
      "switch",
      "template",
      "this",
      "thread_local",
      "throw",
      "true",
      "try",
      "typedef",
      "typeid",
      "typename",
      "union",
      "unsigned",
      "using",
      "virtual",
      "void",
      "volatile",
      "wchar_t",
      "while",
      "xor",
      "xor_eq",
      // Qt's keyword macros.
      "signals",
      "slots",
      "emit",
      "foreach",
      "forever",
  };
  return keywords.contains(name);
}

// Members of the catalogue base class that a key must not hide.
bool isReservedMember(const QString& name) { return name == "localeName" || name == "of"; }

// Accepts ASCII letters, digits and underscores after a leading letter, then adds an underscore to
// a keyword: "title" stays "title", "default" becomes "default_". An empty name fails, which also
// catches a missing one, since the JSON accessors return an empty string for it.
QString identFor(const QString& name, const QString& what) {
  static const QRegularExpression valid("^[A-Za-z][A-Za-z0-9_]*$");
  if (!valid.match(name).hasMatch()) fail(QStringLiteral("%1: \"%2\" is not a valid name").arg(what, name));
  if (isCppKeyword(name)) return name + QLatin1Char('_');
  return name;
}

QJsonDocument readJson(const QString& path) {
  QFile file(path);
  if (!file.exists()) fail(QStringLiteral("%1: file not found").arg(path));
  if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError)
    fail(QStringLiteral("%1: malformed JSON at offset %2: %3").arg(path).arg(error.offset).arg(error.errorString()));
  return doc;
}

// The order of the array is kept, as other lists are indexed by it. The first bad entry throws, so
// no partial list is returned.
QList<Key> readKeys(const QString& path) {
  const QJsonDocument doc = readJson(path);
  if (!doc.isArray()) fail(QStringLiteral("%1: expected an array of keys").arg(path));
  QList<Key> keys;
  QSet<QString> seen;
  const QJsonArray array = doc.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const QString where = QStringLiteral("%1: entry %2").arg(path).arg(i);
    if (!array.at(i).isObject()) fail(where + QStringLiteral(": expected an object"));
    const QJsonObject object = array.at(i).toObject();
    Key key;
    if (!object.value("key").isString()) fail(where + QStringLiteral(": \"key\" must be a string"));
    key.name = object.value("key").toString();
    const QString keyWhere = QStringLiteral("%1: key \"%2\"").arg(path, key.name);
    key.ident = identFor(key.name, keyWhere);
    if (isReservedMember(key.name)) fail(keyWhere + QStringLiteral(": the name is taken by the catalogue itself"));
    if (seen.contains(key.name)) fail(keyWhere + QStringLiteral(": listed twice"));
    seen.insert(key.name);

    // A missing or non-string kind reads as an empty string and so ends in the unknown-kind error.
    const QString kind = object.value("kind").toString();
    if (kind == "fixed")
      key.kind = Kind::Fixed;
    else if (kind == "params")
      key.kind = Kind::Params;
    else if (kind == "plural")
      key.kind = Kind::Plural;
    else
      fail(keyWhere + QStringLiteral(": unknown kind \"%1\"").arg(kind));

    // Leaving "params" out is allowed here and reads as an empty array; whether that suits the
    // kind is decided after the loop.
    const QJsonValue params = object.value("params");
    if (!params.isUndefined() && !params.isArray()) fail(keyWhere + QStringLiteral(": \"params\" must be an array"));
    QSet<QString> paramNames;
    for (const QJsonValue& value : params.toArray()) {
      const QJsonObject p = value.toObject();
      Param param;
      param.name = p.value("name").toString();
      param.ident = identFor(param.name, keyWhere + QStringLiteral(": parameter"));
      // Identifiers are compared, not raw names, so "new" and "new_" clash: both come out as
      // "new_".
      if (paramNames.contains(param.ident))
        fail(keyWhere + QStringLiteral(": parameter \"%1\" listed twice").arg(param.name));
      paramNames.insert(param.ident);
      const QString type = p.value("type").toString();
      if (type == "String")
        param.type = ParamType::String;
      else if (type == "int")
        param.type = ParamType::Int;
      else
        fail(keyWhere + QStringLiteral(": parameter \"%1\" has unknown type \"%2\"").arg(param.name, type));
      key.params.append(param);
    }
    if (key.kind == Kind::Fixed && !key.params.isEmpty())
      fail(keyWhere + QStringLiteral(": a fixed text takes no parameters"));
    if (key.kind != Kind::Fixed && key.params.isEmpty())
      fail(keyWhere + QStringLiteral(": a text with parameters needs at least one"));
    if (key.kind == Kind::Plural) {
      const QJsonValue count = object.value("count");
      // toInt() gives 0 for a number that is not whole, so 1.5 is rejected because 1.5 != 0. With
      // two parameters only 0 and 1 pass, which makes the at() call below valid.
      if (!count.isDouble() || count.toDouble() != double(count.toInt()) || count.toInt() < 0 ||
          count.toInt() >= key.params.size())
        fail(keyWhere + QStringLiteral(": \"count\" must name one of its parameters"));
      key.count = count.toInt();
      if (key.params.at(key.count).type != ParamType::Int)
        fail(keyWhere + QStringLiteral(": the count parameter must be an int"));
    }
    keys.append(key);
  }
  if (keys.isEmpty()) fail(QStringLiteral("%1: no keys").arg(path));
  return keys;
}

// The shape of the value decides the result: a string gives a single text for a key of whichever
// kind, while an object is accepted only for a plural key. Anything else, JSON null included,
// throws.
Entry readEntry(const Key& key, const QJsonValue& value, const QString& where) {
  const int paramCount = int(key.params.size());
  Entry entry;
  if (value.isString()) {
    // A class whose language does not inflect a plural text gives it as one text.
    entry.text = parseText(value.toString(), paramCount, where);
    return entry;
  }
  if (key.kind != Kind::Plural || !value.isObject())
    fail(where + (key.kind == Kind::Plural ? QStringLiteral(": expected plural forms or a text")
                                           : QStringLiteral(": expected a text")));
  entry.plural = true;
  const QJsonObject object = value.toObject();
  // The slot comes from the form's name, not from its place in the object: "few" lands in slot 3
  // wherever it is written. Forms that are not given stay empty.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const auto name = std::find(kFormNames.begin(), kFormNames.end(), it.key().toStdString());
    if (name == kFormNames.end()) fail(where + QStringLiteral(": unknown plural form \"%1\"").arg(it.key()));
    if (!it.value().isString()) fail(where + QStringLiteral(": form \"%1\" must be a text").arg(it.key()));
    entry.forms[std::size_t(name - kFormNames.begin())] =
        parseText(it.value().toString(), paramCount, where + QStringLiteral(" (%1)").arg(it.key()));
  }
  // This tests presence, not content: an empty string for "other" passes, an object with only
  // "one" does not.
  if (!entry.forms[Other]) fail(where + QStringLiteral(": the \"other\" form is missing"));
  return entry;
}

// Capitalises each part between underscores and lowers the rest, so "zh_Hant_TW" gives
// "AppLocalizationsZhHantTw".
QString classNameFor(const QString& code) {
  QString name = QStringLiteral("AppLocalizations");
  for (const QString& part : code.split(QLatin1Char('_'))) {
    name += part.left(1).toUpper();
    name += part.mid(1).toLower();
  }
  return name;
}

}  // namespace

// Literal pieces carry -1, so an index of 0 or more matches placeholders only.
bool Text::usesParam(int index) const {
  return std::any_of(pieces.begin(), pieces.end(), [index](const Piece& p) { return p.param == index; });
}

// Comparing the raw strings is enough, as the pieces are derived from them. A single text and a
// set of plural forms differ even when the wording is the same.
bool Entry::sameAs(const Entry& other) const {
  if (plural != other.plural) return false;
  if (!plural) return text.raw == other.text.raw;
  for (int i = 0; i < FormCount; ++i) {
    if (forms[i].has_value() != other.forms[i].has_value()) return false;
    if (forms[i] && forms[i]->raw != other.forms[i]->raw) return false;
  }
  return true;
}

// Collects literal characters until a placeholder, then emits both: "{0} of {1}" with two
// parameters gives reference 0, literal " of ", reference 1. There is no escape for braces, so a
// text cannot contain a literal one. An empty text gives no pieces.
Text parseText(const QString& raw, int paramCount, const QString& where) {
  Text text;
  text.raw = raw;
  QString literal;
  qsizetype i = 0;
  while (i < raw.size()) {
    const QChar c = raw.at(i);
    if (c != QLatin1Char('{')) {
      if (c == QLatin1Char('}')) fail(where + QStringLiteral(": stray \"}\" in \"%1\"").arg(raw));
      literal += c;
      ++i;
      continue;
    }
    const qsizetype close = raw.indexOf(QLatin1Char('}'), i);
    const QString inside = close < 0 ? QString() : raw.mid(i + 1, close - i - 1);
    bool ok = false;
    const int index = inside.toInt(&ok);
    // Only the plain decimal spelling of an index passes. "{-1}" parses as a number but fails the
    // digit test, and "{01}" parses as 1 but fails the comparison with "1". The test for an empty
    // string must come before at(0).
    if (close < 0 || !ok || inside.isEmpty() || !inside.at(0).isDigit() || index >= paramCount ||
        inside != QString::number(index))
      fail(where + QStringLiteral(": unknown placeholder \"%1\" in \"%2\"")
                       .arg(close < 0 ? raw.mid(i) : raw.mid(i, close - i + 1), raw));
    // Skipping empty literals keeps "{0}{1}" at exactly two pieces.
    if (!literal.isEmpty()) text.pieces.append(Piece{-1, literal});
    literal.clear();
    text.pieces.append(Piece{index, {}});
    i = close + 1;
  }
  if (!literal.isEmpty()) text.pieces.append(Piece{-1, literal});
  return text;
}

Catalogue loadCatalogue(const QString& dir) {
  const QString keysPath = QDir(dir).filePath("keys.json");
  if (!QFileInfo::exists(keysPath)) fail(QStringLiteral("no catalogue data: %1 not found").arg(keysPath));

  Catalogue catalogue;
  catalogue.keys = readKeys(keysPath);
  const auto& keys = catalogue.keys;

  QStringList expectedFiles{"keys.json"};
  for (const QString& code : localeCodes()) {
    LocaleClass cls;
    cls.code = code;
    cls.className = classNameFor(code);
    // "zh" itself lacks the underscore, so it derives from the common base like the other
    // languages.
    cls.baseClass = code.startsWith("zh_") ? classNameFor("zh") : QStringLiteral("AppLocalizations");
    cls.fileStem = QStringLiteral("app_localizations_") + code.toLower();
    const QString path = QDir(dir).filePath(code + ".json");
    expectedFiles.append(code + ".json");
    const QJsonDocument doc = readJson(path);
    if (!doc.isObject()) fail(QStringLiteral("%1: expected an object of key to text").arg(path));
    const QJsonObject object = doc.object();
    QSet<QString> known;
    // Makes one empty slot per key; a slot left empty marks a gap for resolve to fill.
    cls.given.resize(keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
      known.insert(keys[k].name);
      const QJsonValue value = object.value(keys[k].name);
      // Only an absent key is a gap. A key set to null is present, so it goes to readEntry and
      // throws.
      if (value.isUndefined()) continue;
      cls.given[k] = readEntry(keys[k], value, QStringLiteral("%1: key \"%2\"").arg(path, keys[k].name));
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (!known.contains(it.key())) fail(QStringLiteral("%1: key \"%2\" is not in keys.json").arg(path, it.key()));
    }
    catalogue.classes.append(cls);
  }

  // English is the template: it answers every key, and stands in for any other class's gap.
  const auto en = std::find_if(catalogue.classes.begin(), catalogue.classes.end(),
                               [](const LocaleClass& c) { return c.code == "en"; });
  const auto zh = std::find_if(catalogue.classes.begin(), catalogue.classes.end(),
                               [](const LocaleClass& c) { return c.code == "zh"; });
  // Must run before resolve, which dereferences the English entry without a test of its own.
  for (qsizetype k = 0; k < keys.size(); ++k) {
    if (!en->given[k])
      fail(QStringLiteral("%1: key \"%2\" has no English text").arg(QDir(dir).filePath("en.json"), keys[k].name));
  }
  // Takes the class's own entry first, then the parent's effective one, then English. The parent
  // must be resolved already, or its effective list would be too short to index. sameAsEnglish
  // counts matching entries whatever their source, so for "en" it equals the number of keys.
  auto resolve = [&](LocaleClass& cls, const LocaleClass* parent) {
    cls.effective.clear();
    cls.sameAsEnglish = 0;
    for (qsizetype k = 0; k < keys.size(); ++k) {
      const Entry& entry = cls.given[k] ? *cls.given[k] : parent ? parent->effective[k] : *en->given[k];
      cls.effective.append(entry);
      if (entry.sameAs(*en->given[k])) ++cls.sameAsEnglish;
    }
  };
  // zh first: the Traditional Chinese classes inherit its texts.
  resolve(*zh, nullptr);
  for (LocaleClass& cls : catalogue.classes) {
    if (cls.code == "zh") continue;
    // Both Traditional Chinese classes fall back to zh, matching baseClass: a gap in zh_Hant_TW
    // takes the zh text, even where zh_Hant gives its own.
    resolve(cls, cls.code.startsWith("zh_") ? &*zh : nullptr);
  }

  // A text that leaves out one of its parameters is legal (a form may name its number), but
  // outside plural forms it is more often a slip in the data: say so.
  for (const LocaleClass& cls : catalogue.classes) {
    for (qsizetype k = 0; k < keys.size(); ++k) {
      // Looks at given, not effective, so an inherited text is not reported again for each class
      // that borrows it.
      if (!cls.given[k] || cls.given[k]->plural) continue;
      for (int p = 0; p < keys[k].params.size(); ++p) {
        // The count parameter of a plural key is exempt. For other keys count is -1, which equals
        // no index, so all their parameters are checked.
        if (p != keys[k].count && !cls.given[k]->text.usesParam(p))
          catalogue.warnings.append(
              QStringLiteral("%1.json: key \"%2\" does not insert {%3}").arg(cls.code, keys[k].name).arg(p));
      }
    }
  }

  // Runs last because expectedFiles is complete only once each locale has been read. A leftover
  // such as "xx.json" gives a warning and does not stop the load.
  for (const QFileInfo& info : QDir(dir).entryInfoList({"*.json"}, QDir::Files)) {
    if (!expectedFiles.contains(info.fileName()))
      catalogue.warnings.append(
          QStringLiteral("%1: not a catalogue class of this application; ignored").arg(info.filePath()));
  }
  return catalogue;
}

}  // namespace genl10n
