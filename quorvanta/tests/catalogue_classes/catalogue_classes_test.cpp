// Checks every catalogue class's data file against the key list and the English texts: the same
// keys, no empty text, the placeholders of English, and plural forms for every CLDR category of
// the class's language. One table of classes; failures name the class and the key.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>
#include <unicode/ures.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue_data.h"

using namespace catalogue;

namespace {

struct Loaded {
  QList<KeySpec> keys;
  QJsonObject english;
  QString error;
};

const Loaded& loaded() {
  static const Loaded data = [] {
    Loaded d;
    d.keys = readKeys(&d.error);
    if (d.error.isEmpty()) d.english = readClass("en", &d.error);
    return d;
  }();
  return data;
}

std::string s(const QString& text) { return text.toStdString(); }

// Whether CLDR's plural tables in ICU list the locale itself (forLocale silently falls back to
// the root rules, "other" only, for a code it does not know).
bool hasOwnPluralRules(const char* locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* plurals = ures_openDirect(nullptr, "plurals", &status);
  UResourceBundle* locales = ures_getByKey(plurals, "locales", nullptr, &status);
  int32_t length = 0;
  ures_getStringByKey(locales, locale, &length, &status);
  const bool found = U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING && status != U_USING_FALLBACK_WARNING;
  ures_close(locales);
  ures_close(plurals);
  return found;
}

// The CLDR cardinal categories of a class's language (zh_Hant and zh_Hant_TW go by zh); sets
// *error when ICU has no rules of their own for it under any of its codes.
QSet<QString> cardinalCategories(const QString& classCode, QString* error) {
  const QString language = classCode.section('_', 0, 0);
  QStringList candidates{language};
  if (language == "fil") candidates << "tl";  // older tables file Filipino under Tagalog
  for (const QString& candidate : candidates) {
    const QByteArray name = candidate.toLatin1();
    if (!hasOwnPluralRules(name.constData())) continue;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(name.constData()), status));
    std::unique_ptr<icu::StringEnumeration> keywords(U_SUCCESS(status) ? rules->getKeywords(status) : nullptr);
    if (U_FAILURE(status) || !keywords) break;
    QSet<QString> categories;
    while (const icu::UnicodeString* keyword = keywords->snext(status)) {
      categories.insert(QString::fromUtf16(reinterpret_cast<const char16_t*>(keyword->getBuffer()), keyword->length()));
    }
    return categories;
  }
  *error = QStringLiteral("ICU has no plural rules for %1 (tried %2)").arg(classCode, candidates.join(", "));
  return {};
}

// Keys whose texts, apart from one or two classes, select no form: a single other form worded for
// any count ("found {0} event(s)"). Where such a class gives more forms, they are checked in full.
bool wordedForAnyCount(const QString& key, const QJsonObject& forms) {
  static const QSet<QString> keys{"reminderNonePickable"};
  return keys.contains(key) && forms.size() == 1 && forms.contains("other");
}

// Texts that name an exact number ("Delete this meeting?") may leave out the count.
bool mayNameItsNumber(const QString& form) { return form == "zero" || form == "one" || form == "two"; }

}  // namespace

TEST(CatalogueData, TheFolderHoldsTheKeyListAndExactlyTheCatalogueClasses) {
  ASSERT_TRUE(loaded().error.isEmpty()) << s(loaded().error);
  QStringList expected = classCodes();
  expected << "keys";
  QStringList found;
  for (const QString& file : QDir(dataDir()).entryList({"*.json"}, QDir::Files)) found << file.chopped(5);
  expected.sort();
  found.sort();
  EXPECT_EQ(found, expected) << "in " << s(dataDir());
}

// English is the reference of every other check, so it must use exactly the declared parameters.
TEST(CatalogueData, EnglishUsesExactlyTheDeclaredParameters) {
  ASSERT_TRUE(loaded().error.isEmpty()) << s(loaded().error);
  for (const KeySpec& spec : loaded().keys) {
    QSet<int> declared;
    for (int i = 0; i < spec.paramCount; ++i) declared.insert(i);
    const QJsonValue value = loaded().english.value(spec.key);
    if (spec.kind != Kind::Plural) {
      EXPECT_EQ(describe(placeholders(value.toString())), describe(declared)) << "en / " << s(spec.key);
      continue;
    }
    ASSERT_GE(spec.countIndex, 0) << "keys.json / " << s(spec.key) << ": plural without a count parameter";
    ASSERT_LT(spec.countIndex, spec.paramCount) << "keys.json / " << s(spec.key);
    const QJsonObject forms = value.toObject();
    EXPECT_EQ(describe(placeholders(forms.value("other").toString())), describe(declared))
        << "en / " << s(spec.key) << " [other]";
    for (auto it = forms.begin(); it != forms.end(); ++it) {
      const QSet<int> used = placeholders(it.value().toString());
      EXPECT_TRUE(declared.contains(used)) << "en / " << s(spec.key) << " [" << s(it.key()) << "] uses "
                                           << s(describe(used)) << ", declared " << s(describe(declared));
    }
  }
}

TEST(CatalogueData, TraditionalChineseClassesAreIdentical) {
  QString error;
  const QJsonObject hant = readClass("zh_Hant", &error);
  const QJsonObject tw = readClass("zh_Hant_TW", &error);
  ASSERT_TRUE(error.isEmpty()) << s(error);
  for (auto it = hant.begin(); it != hant.end(); ++it)
    EXPECT_EQ(it.value(), tw.value(it.key())) << "zh_Hant and zh_Hant_TW differ in " << s(it.key());
  for (auto it = tw.begin(); it != tw.end(); ++it)
    EXPECT_TRUE(hant.contains(it.key())) << "only zh_Hant_TW has " << s(it.key());
}

class CatalogueClass : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loaded().error.isEmpty()) << s(loaded().error);
    code = QString::fromStdString(GetParam());
    QString error;
    texts = readClass(code, &error);
    ASSERT_TRUE(error.isEmpty()) << s(error);
  }
  // "de / deleteMeetingsTitle [few]"
  std::string where(const KeySpec& spec, const QString& form = {}) const {
    return s(code + " / " + spec.key + (form.isEmpty() ? QString() : " [" + form + "]"));
  }

  QString code;
  QJsonObject texts;
};

TEST_P(CatalogueClass, HasExactlyTheKeysOfTheKeyList) {
  QSet<QString> listed;
  for (const KeySpec& spec : loaded().keys) {
    listed.insert(spec.key);
    EXPECT_TRUE(texts.contains(spec.key)) << where(spec) << ": missing";
  }
  for (const QString& key : texts.keys())
    EXPECT_TRUE(listed.contains(key)) << s(code) << " / " << s(key) << ": not in keys.json";
}

TEST_P(CatalogueClass, EveryTextIsFilledAndUsesThePlaceholdersOfEnglish) {
  for (const KeySpec& spec : loaded().keys) {
    if (!texts.contains(spec.key)) continue;  // reported by HasExactlyTheKeysOfTheKeyList
    const QJsonValue value = texts.value(spec.key);
    const QJsonValue english = loaded().english.value(spec.key);

    if (spec.kind != Kind::Plural) {
      if (!value.isString()) {
        ADD_FAILURE() << where(spec) << ": expected a text, found another JSON value";
        continue;
      }
      const QString text = value.toString();
      EXPECT_FALSE(text.trimmed().isEmpty()) << where(spec) << ": empty text";
      EXPECT_EQ(describe(placeholders(text)), describe(placeholders(english.toString())))
          << where(spec) << ": placeholders differ from English in \"" << s(text) << "\"";
      continue;
    }

    if (!value.isObject()) {
      ADD_FAILURE() << where(spec) << ": expected a map of plural forms";
      continue;
    }
    const QJsonObject forms = value.toObject();
    EXPECT_TRUE(forms.contains("other")) << where(spec) << ": no other form";
    QSet<int> others = placeholders(english.toObject().value("other").toString());
    others.remove(spec.countIndex);
    for (auto it = forms.begin(); it != forms.end(); ++it) {
      const QString form = it.key();
      if (!formNames().contains(form)) {
        ADD_FAILURE() << where(spec, form) << ": not a plural form name";
        continue;
      }
      if (!it.value().isString()) {
        ADD_FAILURE() << where(spec, form) << ": expected a text";
        continue;
      }
      const QString text = it.value().toString();
      EXPECT_FALSE(text.trimmed().isEmpty()) << where(spec, form) << ": empty text";
      QSet<int> used = placeholders(text);
      const bool hasCount = used.remove(spec.countIndex);
      EXPECT_EQ(describe(used), describe(others))
          << where(spec, form) << ": placeholders besides the count differ from English in \"" << s(text) << "\"";
      EXPECT_TRUE(hasCount || mayNameItsNumber(form))
          << where(spec, form) << ": the count {" << spec.countIndex << "} is missing in \"" << s(text) << "\"";
    }
  }
}

TEST_P(CatalogueClass, PluralKeysHaveAFormForEveryCategoryOfTheLanguage) {
  QString error;
  const QSet<QString> categories = cardinalCategories(code, &error);
  ASSERT_TRUE(error.isEmpty()) << s(error);
  ASSERT_TRUE(categories.contains("other")) << s(code);
  for (const KeySpec& spec : loaded().keys) {
    if (spec.kind != Kind::Plural || !texts.value(spec.key).isObject()) continue;
    const QJsonObject forms = texts.value(spec.key).toObject();
    if (wordedForAnyCount(spec.key, forms)) continue;
    for (const QString& category : formNames()) {
      if (categories.contains(category))
        EXPECT_TRUE(forms.contains(category)) << where(spec) << ": no " << s(category) << " form";
      else if (!mayNameItsNumber(category))  // zero, one and two also serve their exact number
        EXPECT_FALSE(forms.contains(category))
            << where(spec, category) << ": never shown, the language has no " << s(category) << " category";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllClasses, CatalogueClass, ::testing::ValuesIn([] {
                           std::vector<std::string> codes;
                           for (const QString& code : classCodes()) codes.push_back(code.toStdString());
                           return codes;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
