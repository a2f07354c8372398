// Reports texts of the non-English classes that are still word for word the English text, apart
// from those that are the same in the language by nature (the allow-list below).

#include <gtest/gtest.h>

#include <QJsonObject>

#include <string>

#include "catalogue_data.h"

using namespace catalogue;

namespace {

struct SameAsEnglish {
  const char* english;
  QStringList classes;  // empty: every class
};

// Kept short on purpose: add a text only when the language really writes it this way.
const QList<SameAsEnglish>& allowList() {
  static const QList<SameAsEnglish> list{
      // Names of file formats and the meeting type "1:1" are not translated.
      {"PDF", {}},
      {"Markdown", {}},
      {"1:1", {}},
      {"PDFs", {"de", "pt"}},
      // Unit abbreviations that these languages write the English way.
      {"{0} min", {}},
      {"{0} h {1} min", {}},
      {"{0} wk", {"nl"}},  // Dutch "week"
      // A proper name, in the languages that spell it as English does.
      {"Mount Everest", {}},
      // The same word in the language (loanwords, or identical spelling).
      {"logo", {}},
      {"Team", {"da", "de", "it", "nb", "nl", "sv"}},
      {"Teams", {"da", "de", "nb", "nl"}},
      {"Meeting", {"de"}},
      {"Meetings", {"de"}},
      {"Interview", {"de"}},
      {"Follow-up", {"de", "it"}},
      {"To-do", {"da", "de", "fil", "nl"}},
      {"To-dos", {"da", "de"}},
      {"Person", {"da", "de", "nb", "sv"}},
      {"Original", {"ca", "da", "de", "es", "nb", "pt", "sv"}},
      {"General", {"ca", "es", "ro"}},
      {"Personal", {"ca", "es", "fil", "ro"}},
      {"color", {"ca", "es"}},
      {"Ideas", {"es"}},
      {"Participants", {"ca", "fr"}},
      {"Notes", {"fr"}},
      {"minutes", {"fr"}},
      {"Start", {"da", "nb"}},
      {"Start ({0})", {"da", "nb"}},
      {"Send", {"da", "nb"}},
      {"in {0}", {"de", "it", "nl"}},
      {"Account", {"it", "nl"}},
      {"Privacy", {"it", "nl"}},
      {"thread ({0})", {"fil", "it", "nl"}},
      {"Transcript", {"nl"}},
      {"{0} — transcript", {"fil", "nl"}},
      {"in transcript — {0}", {"nl"}},
      {"Look & feel", {"nl"}},
      {"E-mail", {"cs", "da", "fr", "hu", "it", "nl", "pl", "pt", "ro", "sk"}},
      // Given in English for these classes and kept as they stand: the Filipino interface's
      // English terms, the Japanese WhatsApp footers, the Traditional Chinese credit line.
      {"Email address", {"fil"}},
      {"6-digit code", {"fil"}},
      {"Join code: {0}", {"fil"}},
      {"owner", {"fil"}},
      {"Footer line", {"fil"}},
      {"Self note", {"fil"}},
      {"_Minutes by Quorvanta_", {"ja"}},
      {"_From Quorvanta_", {"ja"}},
      {"Prepared by Avrel · Haldricor Labs", {"zh_Hant", "zh_Hant_TW"}},
  };
  return list;
}

bool allowed(const QString& english, const QString& code) {
  for (const SameAsEnglish& entry : allowList())
    if (english == QString::fromUtf8(entry.english) && (entry.classes.isEmpty() || entry.classes.contains(code)))
      return true;
  return false;
}

}  // namespace

TEST(CatalogueEnglishLeft, NoNonEnglishClassKeepsAnEnglishTextOutsideTheAllowList) {
  QString error;
  const QList<KeySpec> keys = readKeys(&error);
  const QJsonObject english = readClass("en", &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();

  QStringList left;
  for (const QString& code : classCodes()) {
    if (code == "en") continue;
    const QJsonObject texts = readClass(code, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const KeySpec& spec : keys) {
      const QJsonValue ours = texts.value(spec.key);
      const QJsonValue theirs = english.value(spec.key);
      // Plural keys go form by form: a form the same as the English form of that name.
      QList<std::pair<QString, QString>> pairs;  // form name (empty for plain texts), English text
      if (theirs.isObject()) {
        const QJsonObject forms = theirs.toObject();
        for (auto it = forms.begin(); it != forms.end(); ++it)
          if (ours.toObject().value(it.key()) == it.value()) pairs.append({it.key(), it.value().toString()});
      } else if (ours == theirs) {
        pairs.append({QString(), theirs.toString()});
      }
      for (const auto& [form, text] : pairs)
        if (!allowed(text, code))
          left << QStringLiteral("%1 / %2%3: \"%4\"")
                      .arg(code, spec.key, form.isEmpty() ? QString() : " [" + form + "]", text);
    }
  }
  EXPECT_TRUE(left.isEmpty()) << left.size() << " texts still in English:\n" << left.join('\n').toStdString();
}
