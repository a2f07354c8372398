// Every text of every catalogue class, laid out in the app's font (the theme's families and the
// fonts Qt falls back on for other scripts), has a glyph for each of its characters: no text of
// any language comes out as the missing-glyph box on the platform the program runs on. A sample
// of each class is rendered into the test-output folder, named after the class and the platform,
// to be looked at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGlyphRun>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

#include "catalogue_data.h"
#include "tests/support/screen_test.h"

// Class codes and lists of code points in messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(' ').toStdString(); }
QT_END_NAMESPACE

namespace {

// Every string of a class file: plain texts and each plural form.
void collectTexts(const QJsonValue& value, QStringList* texts) {
  if (value.isString()) {
    texts->append(value.toString());
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) collectTexts(it.value(), texts);
  } else if (value.isArray()) {
    for (const QJsonValue& item : value.toArray()) collectTexts(item, texts);
  }
}

// True when some glyph of the laid-out text is glyph 0, the missing-glyph box, in the font and
// every fallback font Qt tried for it; or when the text is drawn without a font file at all (with
// no font to be found Qt draws every character as a box, whose glyphs are not 0 and whose font has
// none of the tables of a font file).
bool hasMissingGlyph(const QString& text, const QFont& font) {
  QString shown = text;
  shown.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(shown, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {}
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns())
    if (run.glyphIndexes().contains(0) || run.rawFont().fontTable("head").isEmpty()) return true;
  return false;
}

// The characters of a text that have no glyph on their own, as "U+0378"; for failure messages.
QStringList missingCharacters(const QString& text, const QFont& font) {
  QStringList missing;
  for (const uint codePoint : text.toUcs4()) {
    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
    const QChar::Category category = QChar::category(codePoint);
    if (QChar::isSpace(codePoint) || category == QChar::Other_Control || category == QChar::Other_Format) continue;
    if (hasMissingGlyph(character, font))
      missing << QStringLiteral("U+%1").arg(codePoint, 4, 16, QLatin1Char('0')).toUpper();
  }
  missing.removeDuplicates();
  return missing;
}

// The fonts the interface shows text in: the app's font (set by the theme) and its bold face,
// which headings and buttons use and which can come from other files.
QList<QFont> interfaceFonts() {
  QFont bold = QApplication::font();
  bold.setWeight(QFont::Bold);
  return {QApplication::font(), bold};
}

// The check is only worth something if it sees a character that no font has, also inside texts
// whose other characters come from fallback fonts of other scripts.
TEST(CatalogueGlyphsCheck, SeesACharacterThatNoFontHas) {
  const QChar unassigned(0x0378);
  const struct {
    const char* script;
    QString text;
  } cases[] = {
      {"Latin", QStringLiteral("Quorvanta")},
      {"Arabic", QStringLiteral("موافقة")},
      {"Japanese", QStringLiteral("議事録")},
      {"Devanagari", QStringLiteral("सहमति")},
  };
  for (const auto& c : cases) {
    for (const QFont& font : interfaceFonts()) {
      EXPECT_FALSE(hasMissingGlyph(c.text, font)) << c.script;
      EXPECT_TRUE(hasMissingGlyph(c.text + unassigned, font)) << c.script;
      EXPECT_TRUE(hasMissingGlyph(unassigned + c.text, font)) << c.script;
      EXPECT_EQ(missingCharacters(c.text + unassigned, font), QStringList{"U+0378"}) << c.script;
    }
  }
}

class CatalogueGlyphs : public ::testing::TestWithParam<QString> {};

TEST_P(CatalogueGlyphs, EveryTextHasItsGlyphs) {
  QString error;
  const QJsonObject data = catalogue::readClass(GetParam(), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  QStringList texts;
  collectTexts(data, &texts);
  ASSERT_FALSE(texts.isEmpty());

  QStringList failures;
  for (const QFont& font : interfaceFonts()) {
    for (const QString& text : std::as_const(texts)) {
      if (!hasMissingGlyph(text, font)) continue;
      failures << QStringLiteral("\"%1\" (%2, weight %3): %4")
                      .arg(text, font.families().join(", "))
                      .arg(font.weight())
                      .arg(missingCharacters(text, font).join(' '));
    }
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts with missing glyphs on the "
                                  << QGuiApplication::platformName().toStdString() << " platform:\n"
                                  << failures.mid(0, 20).join('\n').toStdString();

  // A sample to look at: the first texts of the class, in the regular and the bold face.
  QWidget sheet;
  if (GetParam() == "ar" || GetParam() == "ur" || GetParam() == "he") sheet.setLayoutDirection(Qt::RightToLeft);
  auto* column = new QVBoxLayout(&sheet);
  for (int i = 0; i < 14 && i < texts.size(); ++i) {
    auto* label = new QLabel(texts[i], &sheet);
    label->setWordWrap(true);
    if (i % 2) label->setFont(interfaceFonts()[1]);
    column->addWidget(label);
  }
  column->addStretch();
  qvtest::renderToPng(&sheet, QStringLiteral("glyphs_%1_%2").arg(GetParam(), QGuiApplication::platformName()),
                      QSize(460, 640));
}

INSTANTIATE_TEST_SUITE_P(Classes, CatalogueGlyphs, ::testing::ValuesIn(catalogue::classCodes()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
