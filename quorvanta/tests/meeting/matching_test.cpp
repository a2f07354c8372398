// Task-to-transcript matching, the segment at a playback position and related ideas.
#include <gtest/gtest.h>

#include "core/task_matching.h"
#include "features/meeting/player/playing_segment.h"
#include "features/self/related_ideas.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

// Default-constructed, so it is JSON null; the cases below pass it where a quote or a task is
// absent.
const QJsonValue none;

// The expected numbers are indexes into this array. The quote is tried first, as whole text; the
// keywords decide only when no segment holds it. "send report" finds both words in segments 1 and
// 2, so 1 wins, while "budget review" finds no segment with both and matches nothing.
TEST(TaskMatching, QuoteFirstThenSharedKeywords) {
  const QJsonArray segments = array(R"([
      {"text":"Let's get started with the budget."},
      {"text":"Anna, can you send the Q3 report by Friday?"},
      {"text":"Sure — I'll send the report Friday."},
      {"text":"We also need to review pricing."},
      {"text":"Pricing, pricing, pricing, pricing, pricing!"},
      {"text":"Launch planning next; the café opens in Zürich."},
      {},
      {"text":"Discuss launch planning before launch."}])");
  const struct {
    const char* quote;
    const char* task;
    std::optional<qsizetype> expected;
  } cases[] = {
      {"send the Q3 report", nullptr, 1},
      {"  SEND the q3 -- Report?! ", nullptr, 1},                     // letter case and punctuation
      {"report", nullptr, 1},                                         // the first of two quoted segments
      {"send the Q3 report by Friday? Sure, I'll send", nullptr, 2},  // spans two: keywords send/report/friday/sure
      {"送信するレポート", "Review pricing", 3},                      // quote in another script: the task's words
      {nullptr, "Do it now", std::nullopt},                           // no word of 4 characters
      {nullptr, "budget", 0},                                         // one keyword is enough alone
      {nullptr, "budget review", std::nullopt},                       // each segment holds only one of two
      {nullptr, "send report", 1},                                    // a tie goes to the earlier segment
      {nullptr, "pricing review", 3},                                 // a keyword repeated counts once
      {nullptr, "Café launch in Zürich", 5},                          // accents split words alike on both sides
      {"", "", std::nullopt},
  };
  // Built through Segment::fromJson, so the empty object becomes a text as well and the indexes
  // stay aligned with the array's.
  QStringList texts;  // the same transcript as its segments' texts
  for (const QJsonValue& segment : segments) texts << qv::Segment::fromJson(segment).text;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quote ? c.quote : "-") + " / " + (c.task ? c.task : "-"));
    const QJsonValue quote = c.quote ? QJsonValue(QString::fromUtf8(c.quote)) : none;
    const QJsonValue task = c.task ? QJsonValue(QString::fromUtf8(c.task)) : none;
    // The raw array, the pre-normalised segments and the plain texts are three ways into one
    // matching rule, so each case must give the same index through all of them.
    EXPECT_EQ(findTaskSegment(segments, quote, task), c.expected);
    EXPECT_EQ(findTaskSegment(NormalizedSegments(segments), quote, task), c.expected);
    EXPECT_EQ(findTaskSegment(texts, quote, task), c.expected);
  }
  EXPECT_EQ(findTaskSegment(QJsonArray(), "send the Q3 report", "send report"), std::nullopt);
}

TEST(TaskMatching, NormalisesToLatinLettersAndDigits) {
  // Every run of other characters becomes one space and the ends are trimmed. An accented letter
  // counts as such a character: "ÉTÉ" keeps only its "t".
  EXPECT_EQ(normalizeForMatch("  Q3 — Report: ÉTÉ 2025!! "), "q3 report t 2025");
  EXPECT_EQ(normalizeForMatch("東京 ..."), "");
}

// The start belongs to a segment and the end does not. At 25 the segment 12–20 is over and 15–30
// contains the position, giving 2; at 11 nothing contains it, so the last one started, 0, is kept.
TEST(PlayingSegment, FirstContainingElseLastStarted) {
  const QList<qv::Segment> segments = segmentList(R"([{"start":0,"end":10},{"start":12,"end":20},{"start":15,"end":30},
                                       {"start":40}])");
  const struct {
    double t;
    std::optional<qsizetype> expected;
  } cases[] = {
      {12.5, 1},
      {12.0, 1},
      {11, 0},
      {10, 0},  // the end is not inside; a pause keeps the previous segment
      {16, 1},  // overlapping: the first in list order
      {25, 2},
      {35, 2},  // a pause after overlapping segments
      {45, 3},  // no end: never contains, but can be the last started
      {-1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(segmentForPosition(segments, c.t), c.expected);
  }
  EXPECT_EQ(segmentForPosition({}, 3), std::nullopt);
  // Just before the first start nothing contains the position and nothing has started, so there is
  // no segment to fall back on.
  EXPECT_EQ(segmentForPosition(segmentList(R"([{"start":5,"end":9}])"), 4.999), std::nullopt);
  EXPECT_EQ(segmentForPosition(segmentList(R"([{"end":5}])"), 0), 0) << "a missing start is 0";
}

TEST(RelatedIdeas, KeywordsAreUnicodeWordsOfThreeOrMore) {
  // Pins the size of the stop word list; adding or removing a word means changing this number too.
  EXPECT_EQ(ideaStopWords().size(), 79);
  // "e-mail" splits at the hyphen and only "mail" is long enough; "Q3" and "in" are too short,
  // "for" and "the" are stop words. Both spellings of redesign fold into one entry.
  const QSet<QString> expected{"pricing", "redesign", "mail", "2025", "café", "über", "naïve", "東京都庁", "ещё"};
  EXPECT_EQ(ideaKeywords("PRICING ReDesign for the e-mail in 2025, Q3 café ÜBER naïve 東京都庁 ЕЩЁ redesign"),
            expected);
  EXPECT_TRUE(ideaKeywords("It is all it is: we do a to-do, OK?").isEmpty()) << "only stop words and short pieces";
  EXPECT_EQ(ideaKeywords("𝐀𝐁 x"), (QSet<QString>{"𝐀𝐁"})) << "letters outside the basic plane are letters too";
}

// The first idea's keywords are pricing, redesign and launch. One idea shares three, "pricing
// launch" shares two and five share one each, of which only the first three in list order still
// fit under the limit of five.
TEST(RelatedIdeas, MostSharedFirstAtMostFiveWithoutTheIdeaItself) {
  const auto idea = [](const char* text) { return qv::SelfItem::fromJson(object(text)); };
  QList<qv::SelfItem> ideas;
  for (const QJsonObject& o : objects(R"([
      {"meeting_id":"m1","idx":0,"text":"Pricing redesign for the launch"},
      {"meeting_id":"m1","idx":1,"text":"pricing only"},
      {"meeting_id":"m2","idx":0,"text":"Launch the REDESIGN with new PRICING"},
      {"meeting_id":"m2","idx":1,"text":"nothing shared here"},
      {"meeting_id":"m3","idx":0,"text":"redesign, redesign, redesign"},
      {"meeting_id":"m3","idx":1,"text":"launch party"},
      {"meeting_id":"m4","idx":0,"text":"pricing launch"},
      {"meeting_id":"m4","idx":1,"text":"launch"},
      {"meeting_id":"m5","idx":0,"text":"the pricing page"}])"))
    ideas << qv::SelfItem::fromJson(o);
  QStringList texts;
  for (const qv::SelfItem& related : relatedIdeas(ideas, ideas.first())) texts << related.text.value_or(QString());
  // "redesign, redesign, redesign" ranks with the ideas that share one word, since repeats do not
  // add to the score. "pricing only" stays although it comes from the same meeting as the idea
  // asked about.
  EXPECT_EQ(texts, (QStringList{"Launch the REDESIGN with new PRICING", "pricing launch", "pricing only",
                                "redesign, redesign, redesign", "launch party"}));

  // An idea made of stop words and short pieces has no keywords, so it is related to nothing.
  EXPECT_TRUE(relatedIdeas(ideas, idea(R"({"text":"it is all to us, OK"})")).isEmpty());
  EXPECT_TRUE(relatedIdeas(ideas, idea(R"({"meeting_id":"m9","idx":0,"text":"unrelated words"})")).isEmpty());
  EXPECT_EQ(relatedIdeas(ideas, idea(R"({"meeting_id":"m9","idx":0,"text":"party"})")).size(), 1);
}

}  // namespace
