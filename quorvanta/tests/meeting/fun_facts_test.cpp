// The fun facts at the end of the minutes (English system catalogue).
#include <gtest/gtest.h>

#include "features/meeting/detail/fun_facts.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

// Only S1 gets a name; other labels come back unchanged, so the expected rows show both a resolved
// name and a raw label.
QString nameOf(const QString& label) { return label == "S1" ? QStringLiteral("Dana") : label; }

// Builds one S1 segment from 0 to the given second, holding that many one-letter words. The double
// space between them makes the character count equal the word count only if whitespace is left
// out.
QList<qv::Segment> wordsSegment(int words, double seconds) {
  QStringList text;
  for (int i = 0; i < words; ++i) text << "w";
  return {
      qv::Segment::fromJson(QJsonObject{{"speaker", "S1"}, {"start", 0}, {"end", seconds}, {"text", text.join("  ")}})};
}

// Words and time are summed separately. The segment from 30 to 28 adds its two words but no time,
// so S2 has 3 words in 0:05 and the total is 12 + 9 + 5 + 5 = 31 s. The 36 characters exclude
// spaces and the tab, and 9 words in 31 s round to 17 a minute. S1's two adjoining segments join
// into one monologue of 21 s.
TEST(FunFacts, FromOnePassOverTheTranscript) {
  const QList<qv::Segment> segments = segmentList(R"([
      {"speaker":"S1","start":0,"end":12,"text":"one two  three"},
      {"speaker":"S1","start":12,"end":21,"text":" four\tfive "},
      {"speaker":"S2","start":21,"end":26,"text":"six"},
      {"speaker":"S2","start":30,"end":28,"text":"seven eight"},
      {"speaker":"S3","start":30,"end":35,"text":"nine"}])");
  const auto l10n = systemL10n();
  const auto facts = funFacts(segments, "abc", *l10n, nameOf);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->words, "9 words · 36 characters · 17 words/min");
  EXPECT_EQ(facts->talkingTime, "Talking time 0:31");
  EXPECT_EQ(facts->longestMonologue, "Longest monologue: \u2068Dana\u2069 — 0:21 uninterrupted (5 words)");
  EXPECT_EQ(facts->typedPages, std::nullopt);
  EXPECT_EQ(facts->wordScale, std::nullopt);
  EXPECT_EQ(facts->wink, "If it moved things forward, it counts.");
  ASSERT_EQ(facts->speakers.size(), 3);
  const QStringList rows{facts->speakers[0].name + " " + facts->speakers[0].line,
                         facts->speakers[1].name + " " + facts->speakers[1].line,
                         facts->speakers[2].name + " " + facts->speakers[2].line};
  EXPECT_EQ(rows, (QStringList{"Dana 68% · 0:21 · 5 words", "S2 16% · 0:05 · 3 words", "S3 16% · 0:05 · 1 words"}))
      << "equal times keep the order of first speaking";
  // The fraction stays unrounded, while the row's text shows 68%.
  EXPECT_DOUBLE_EQ(facts->speakers[0].fraction, 21.0 / 31);
}

// Zero-length, reversed and missing times all leave no talking time, so there is no result at all,
// even though words were spoken.
TEST(FunFacts, NothingWithoutTalkingTimeAndNoShortMonologue) {
  const auto l10n = systemL10n();
  EXPECT_FALSE(funFacts({}, "abc", *l10n, nameOf));
  EXPECT_FALSE(funFacts(segmentList(R"([{"speaker":"S1","start":5,"end":5,"text":"a b"},{"start":9,"end":2,"text":"c"},
                                  {"text":"no times"}])"),
                        "abc", *l10n, nameOf));
  const auto facts = funFacts(segmentList(R"([{"speaker":"S1","start":0,"end":10,"text":"a"},
                                               {"speaker":"S1","start":10,"end":19.5,"text":"b"}])"),
                              QString(), *l10n, nameOf);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->longestMonologue, std::nullopt) << "19.5 s is not a monologue";
  EXPECT_EQ(facts->wink, "Hope it was worth it 🙂") << "no id";
}

// 13157 words in 10 minutes give 1315.7, rounded to 1316; the expected rate carries no separator,
// unlike the two counts.
TEST(FunFacts, DigitsGroupedInTheScreensLocale) {
  const auto english = systemL10n();
  const auto facts = funFacts(wordsSegment(13157, 600), "m", *english, nameOf);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->words, "13,157 words · 13,157 characters · 1316 words/min");
  EXPECT_EQ(facts->typedPages, "Typed out, that’s ~38 typed pages");
  const auto german = l10nForPreferredLocales({AppLocale(u"de")});
  // Only the leading number is compared, so the check does not depend on the wording after it.
  EXPECT_TRUE(funFacts(wordsSegment(13157, 600), "m", *german, nameOf)->words.startsWith("13.157 "));
  EXPECT_EQ(groupedNumber(1234567, "en"), "1,234,567");
  EXPECT_EQ(groupedNumber(999, "en"), "999");
}

// Seconds are rounded before they are split into fields, so 59.5 carries into 1:00 and 3599.6 into
// 1:00:00.
TEST(FunFacts, ClockPagesAndStickyNotes) {
  const struct {
    double seconds;
    const char* clock;
  } clocks[] = {{0, "0:00"}, {59.5, "1:00"}, {59.4, "0:59"}, {600, "10:00"}, {3599.6, "1:00:00"}, {3725, "1:02:05"}};
  for (const auto& c : clocks) EXPECT_EQ(fmtClock(c.seconds), c.clock) << c.seconds;

  // The limit fits 350 words a page: 525 words make 1.5, which rounds to 2, while 524 stay below
  // and give no line.
  EXPECT_EQ(typedPagesLine(524), std::nullopt);
  EXPECT_EQ(typedPagesLine(525), "Typed out, that’s ~2 typed pages");

  const QString prefix = "One word per sticky note, laid end to end: ~";
  // The pairs straddle each limit and fit 0.076 m a note: 263 notes make 19.99 m and 264 make
  // 20.06 m. The unit follows the unrounded length, so 999.93 m prints as 1000 m and 1000.01 m as
  // 1.0 km. Likewise, both last rows print 8.8 km but name different landmarks.
  const struct {
    qint64 words;
    std::optional<QString> line;
  } scales[] = {
      {199, std::nullopt},
      {263, std::nullopt},
      {264, prefix + "20 m of words — longer than a cricket pitch (20 m)"},
      {13157, prefix + "1000 m of words — longer than the Burj Khalifa (828 m)"},
      {13158, prefix + "1.0 km of words — longer than the Burj Khalifa (828 m)"},
      {116434, prefix + "8.8 km of words — longer than the Burj Khalifa (828 m)"},
      {116435, prefix + "8.8 km of words — longer than Mount Everest (8.8 km)"},
  };
  for (const auto& c : scales) EXPECT_EQ(wordScaleLine(c.words), c.line) << c.words;
}

// The list's order matters, because the hash modulo 5 is the index. For "abc", (97 * 31 + 98) * 31
// + 99 = 96354, which leaves 4.
TEST(FunFacts, TheWinkFollowsTheId) {
  const QStringList winks{"Hope it was worth it 🙂", "May the follow-ups be swift.",
                          "Somewhere in there, a decision was born.", "Another meeting survived. Well done.",
                          "If it moved things forward, it counts."};
  EXPECT_EQ(worthLine("abc"), winks[96354 % 5]);
  EXPECT_EQ(worthLine(""), winks[0]);
  // A long id wraps the 31-bit hash: h = (h * 31 + u) mod 2^31 at every step.
  const QString id = "6f1c2a9e-0b7d-4c1e-9a53-2f8e4d6b7c10";
  // Reducing at every step keeps h below 2^31, so the product with 31 fits easily in 64 bits.
  quint64 h = 0;
  for (QChar u : id) h = (h * 31 + u.unicode()) % (quint64(1) << 31);
  EXPECT_EQ(worthLine(id), winks[int(h % 5)]);
}

}  // namespace
