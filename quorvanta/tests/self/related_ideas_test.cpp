// Related ideas: their keywords and the ideas that share the most of them.
#include <gtest/gtest.h>

#include "features/self/related_ideas.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

// Words come out in lower case and once only: redesign stands twice in the sentence and once in
// the set. The hyphen splits e-mail, leaving mail and an e that is too short, as Q3 is with two
// characters. The words for and the have three letters and are missing as stop words.
TEST(RelatedIdeas, KeywordsAreUnicodeWordsOfThreeOrMore) {
  EXPECT_EQ(ideaStopWords().size(), 79);
  const QSet<QString> expected{"pricing", "redesign", "mail", "2025", "café", "über", "naïve", "東京都庁", "ещё"};
  EXPECT_EQ(ideaKeywords("PRICING ReDesign for the e-mail in 2025, Q3 café ÜBER naïve 東京都庁 ЕЩЁ redesign"),
            expected);
  EXPECT_TRUE(ideaKeywords("It is all it is: we do a to-do, OK?").isEmpty()) << "only stop words and short pieces";
  // Two letters pass here although Q3 does not: QString stores each of them as a surrogate pair,
  // so the word is four units long.
  EXPECT_EQ(ideaKeywords("𝐀𝐁 x"), (QSet<QString>{"𝐀𝐁"})) << "letters outside the basic plane are letters too";
}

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
  // The first idea gives pricing, redesign and launch. The others share 3, 2, 1, 1 and 1 of them,
  // a repeated word counting once. Ties keep the order of the input, so the limit of five cuts the
  // last two, "launch" and "the pricing page".
  for (const qv::SelfItem& related : relatedIdeas(ideas, ideas.first())) texts << related.text.value_or(QString());
  EXPECT_EQ(texts, (QStringList{"Launch the REDESIGN with new PRICING", "pricing launch", "pricing only",
                                "redesign, redesign, redesign", "launch party"}));

  EXPECT_TRUE(relatedIdeas(ideas, idea(R"({"text":"it is all to us, OK"})")).isEmpty());
  EXPECT_TRUE(relatedIdeas(ideas, idea(R"({"meeting_id":"m9","idx":0,"text":"unrelated words"})")).isEmpty());
  EXPECT_EQ(relatedIdeas(ideas, idea(R"({"meeting_id":"m9","idx":0,"text":"party"})")).size(), 1);
}

}  // namespace
