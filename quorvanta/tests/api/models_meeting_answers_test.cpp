// The small answers about a meeting read from the service: fields, and how odd values read.

#include "api/models/meeting_answers.h"
#include "core/json_util.h"

#include <gtest/gtest.h>

namespace {

// Decodes short JSON answers about meetings and compares the resulting records as whole values, so
// a field that changes its reading breaks the equality. The helper takes the decoded value as a
// map, so literals need a map at the top level. Odd values give defaults or digits depending on
// the field, and odd list entries keep their place as empty records.
QJsonObject parse(const char* text) { return json::decode(QByteArray(text))->toObject(); }

}  // namespace

TEST(VibeModel, ReadsFieldsAndTheTextFormOfOddValues) {
  struct Case {
    const char* json;
    qv::Vibe expected;
  };
  // Rows fill Vibe by position, so reordering its fields changes what they mean. The last braces
  // stand for raw, which the loop sets.
  const Case cases[] = {
      {R"({"tone": " warm ", "pace": "brisk", "one_line": "Good talk", "evidence": ["yes", 3, true],
           "quote": {"text": "Ship it", "by": "Ana"}})",
       {false, "warm", "brisk", QStringLiteral("Good talk"), {"yes", "3", "true"}, QStringLiteral("Ship it"), "Ana", {}}},
      // Numbers show as their digits; a map or list as nothing; an empty line or quote is none.
      {R"({"thin": true, "tone": 7, "pace": {"a": 1}, "one_line": "", "evidence": "not a list",
           "quote": {"text": "", "by": 2}})",
       {true, "7", "", std::nullopt, {}, std::nullopt, "2", {}}},
      {R"({"thin": "yes", "one_line": 5, "quote": "not a map"})", {}},
      {"{}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const QJsonObject json = parse(c.json);
    // The row is const, so a copy takes the raw answer before the comparison, which covers raw
    // too.
    qv::Vibe expected = c.expected;
    expected.raw = json;
    EXPECT_EQ(qv::Vibe::fromJson(json), expected);
  }
}

TEST(PrepBriefModel, ReadsEachTitlesBriefAndTreatsOddValuesAsNothingOpen) {
  const qv::PrepBriefs briefs = qv::prepBriefsFromJson(parse(R"({
    "Standup": {"open": 3, "top_owner": "Ann", "top_owner_count": 2},
    "Review": {"open": 2.5, "top_owner": "", "top_owner_count": "2"},
    "Retro": {"open": 1, "top_owner": 4, "top_owner_count": 1},
    "Sync": "not a map"})"));
  // The keys come back in alphabetical order, not as sent, and "Sync" stays although its value is
  // no map.
  EXPECT_EQ(briefs.keys(), (QStringList{"Retro", "Review", "Standup", "Sync"}));
  EXPECT_EQ(briefs.value("Standup"), (qv::PrepBrief{3, QStringLiteral("Ann"), 2}));
  EXPECT_EQ(briefs.value("Review"), qv::PrepBrief{});  // a fraction or a text is no count; an empty owner none
  // The owner 4 is dropped, yet both counts stay.
  EXPECT_EQ(briefs.value("Retro"), (qv::PrepBrief{1, std::nullopt, 1}));
  EXPECT_EQ(briefs.value("Sync"), qv::PrepBrief{});
}

TEST(AccountAnswerModel, ReadsTheAnswerAndTheTextFormOfEachSource) {
  const qv::AccountAnswer a = qv::AccountAnswer::fromJson(parse(R"({"answer": "Friday.", "sources": [
    {"meeting_id": "m1", "title": "Budget", "started_at": "2025-03-07T09:30:00Z", "quote": "by Friday"},
    {"meeting_id": 42, "title": 7, "quote": null},
    {"title": null},
    "not a map"]})"));
  EXPECT_EQ(a.answer, "Friday.");
  // Four entries in, four out: the bare text is not skipped.
  ASSERT_EQ(a.sources.size(), 4);
  EXPECT_EQ(a.sources[0], (qv::AskSource{QStringLiteral("Budget"), "2025-03-07T09:30:00Z", "by Friday", "m1"}));
  EXPECT_EQ(a.sources[1], (qv::AskSource{QStringLiteral("7"), "", "", "42"}));  // numbers show as their digits
  EXPECT_EQ(a.sources[2], qv::AskSource{});  // a null title is none: the screen names it
  EXPECT_EQ(a.sources[3], qv::AskSource{});

  // An answer that is no text and sources that are no list leave the record equal to a default
  // one.
  EXPECT_EQ(qv::AccountAnswer::fromJson(parse(R"({"answer": 3, "sources": {"a": 1}})")), qv::AccountAnswer{});
}

TEST(TermReplacementModel, ReadsPlacesAndCloseForms) {
  struct Case {
    const char* json;
    qv::TermReplacement expected;
  };
  // A count of 2.9 is cut to 2. Suggestions of the wrong kind stay as empty forms, so three
  // entries sent give three, and the text 5 does not become "5".
  const Case cases[] = {
      {R"({"replaced": 3})", {3, {}}},
      {R"({"replaced": 2.9, "suggestions": [{"text": "Qorvanta", "count": 4}, {"text": 5, "count": "2"}, "x"]})",
       {2, {{"Qorvanta", 4}, {}, {}}}},
      {R"({"replaced": "3", "suggestions": {"text": "a"}})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(qv::TermReplacement::fromJson(parse(c.json)), c.expected);
  }
}
