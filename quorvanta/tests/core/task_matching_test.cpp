// Task-to-transcript matching.
#include <gtest/gtest.h>

#include "core/task_matching.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

const QJsonValue none;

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
  QStringList texts;  // the same transcript as its segments' texts
  for (const QJsonValue& segment : segments) texts << qv::Segment::fromJson(segment).text;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quote ? c.quote : "-") + " / " + (c.task ? c.task : "-"));
    const QJsonValue quote = c.quote ? QJsonValue(QString::fromUtf8(c.quote)) : none;
    const QJsonValue task = c.task ? QJsonValue(QString::fromUtf8(c.task)) : none;
    EXPECT_EQ(findTaskSegment(segments, quote, task), c.expected);
    EXPECT_EQ(findTaskSegment(NormalizedSegments(segments), quote, task), c.expected);
    EXPECT_EQ(findTaskSegment(texts, quote, task), c.expected);
  }
  EXPECT_EQ(findTaskSegment(QJsonArray(), "send the Q3 report", "send report"), std::nullopt);
}

TEST(TaskMatching, NormalisesToLatinLettersAndDigits) {
  EXPECT_EQ(normalizeForMatch("  Q3 — Report: ÉTÉ 2025!! "), "q3 report t 2025");
  EXPECT_EQ(normalizeForMatch("東京 ..."), "");
}

}  // namespace
