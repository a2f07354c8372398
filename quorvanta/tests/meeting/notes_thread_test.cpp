// The notes parser and the follow-up thread.
#include <gtest/gtest.h>

#include "api/models/meeting_notes.h"
#include "features/meeting/detail/meeting_thread.h"
#include "tests/support/json_fixture.h"

using namespace meetingtest;

namespace {

// "theme: point{detail;detail} | point" per theme, themes joined by " / ".
QString describe(const QList<qv::NoteTheme>& themes) {
  QStringList out;
  for (const qv::NoteTheme& theme : themes) {
    QStringList points;
    for (const qv::NotePoint& point : theme.points) {
      // Braces appear only when some detail was kept, so the expected "T: P" below shows that
      // nothing was read from the "details" key; the parser takes "detail".
      points << point.text + (point.details.isEmpty() ? QString() : "{" + point.details.join(";") + "}");
    }
    out << theme.theme + ": " + points.join(" | ");
  }
  return out.join(" / ");
}

// Text is trimmed at its ends only: " Budget  plan " becomes "Budget  plan", with its inner double
// space kept. Entries of the wrong type are skipped without losing their neighbours, and a theme
// left with no points goes too.
TEST(NotesParser, KeepsOnlyThemesAndPointsWithText) {
  const struct {
    const char* notes;
    const char* expected;
  } cases[] = {
      {"null", ""},
      {R"("notes as text")", ""},
      {R"({"theme":"A","points":["x"]})", ""},
      {R"([{"theme":"  ","points":["x"]}, {"theme":7,"points":["x"]}, "loose", 3])", ""},
      {R"([{"theme":"Budget","points":["", "   ", 4, null, {"text":" "}]}])", ""},
      {R"([{"theme":"Budget"}])", ""},
      {R"([{"theme":"Budget","points":"not a list"}])", ""},
      {R"([{"theme":" Budget  plan ","points":[" Cut  costs ",
             {"text":"Hire","detail":["  two engineers ", "", 5, "   "]}]}])",
       "Budget  plan: Cut  costs | Hire{two engineers}"},
      {R"([{"theme":"T","points":[{"text":"P","details":["ignored"]}, {"detail":["no text"]}]}])", "T: P"},
      {R"([{"theme":"One","points":["a"]}, {"theme":"Dropped","points":[]}, {"theme":"Two","points":["b"]}])",
       "One: a / Two: b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notes);
    // A theme kept without points would print as "Budget: ", so an expected "" proves that the
    // theme itself was dropped, not just its points.
    EXPECT_EQ(describe(qv::parseNotes(value(c.notes))), c.expected);
  }
  EXPECT_TRUE(qv::parseNotes(QJsonValue()).isEmpty()) << "missing notes";
}

QStringList idsOf(const QList<qv::MeetingSummary>& thread) {
  QStringList ids;
  for (const qv::MeetingSummary& m : thread) ids << m.id;
  return ids;
}

// Start time orders only the follow-ups of one parent, and each is followed by its own branch. D
// starts on 4 March, after C on 3 March, yet precedes C because it belongs to B, which starts on 2
// March.
TEST(MeetingThread, RootFirstThenFollowUpsByStartTime) {
  // A is followed up by C and by B (earlier); D follows B. E's parent is not in the list; F
  // follows E. G stands alone. X and Y name each other.
  const QList<qv::MeetingSummary> meetings = summaries(R"([
      {"id":"C","parent_id":"A","started_at":"2026-03-03T09:00:00Z","title":"C"},
      {"id":"D","parent_id":"B","started_at":"2026-03-04T09:00:00Z"},
      {"id":"A","started_at":"2026-03-01T09:00:00Z"},
      {"id":"B","parent_id":"A","started_at":"2026-03-02T09:00:00Z"},
      {"id":"E","parent_id":"gone"},
      {"id":"F","parent_id":"E"},
      {"id":"G","parent_id":null},
      {"id":"X","parent_id":"Y"},
      {"id":"Y","parent_id":"X"}])");
  const struct {
    const char* id;
    // Any member of a tree gives the same list from the root down. A parent that is not in the
    // list makes its child the root (E), a meeting linked to no other gives an empty list (G), and
    // a loop starts at the meeting asked for (X, Y).
    QStringList expected;
  } cases[] = {
      {"A", {"A", "B", "D", "C"}},
      {"D", {"A", "B", "D", "C"}},
      {"C", {"A", "B", "D", "C"}},
      {"E", {"E", "F"}},
      {"F", {"E", "F"}},
      {"G", {}},
      {"missing", {}},
      {"X", {"X", "Y"}},
      {"Y", {"Y", "X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(idsOf(meetingThread(meetings, c.id)), c.expected);
  }
  EXPECT_TRUE(meetingThread({}, "A").isEmpty()) << "no meeting list yet";
  EXPECT_EQ(meetingThread(meetings, "A").last().title, QStringLiteral("C")) << "the entries are the list's records";
}

// The service may send ids, and the parent ids that name them, as numbers: the link holds.
TEST(MeetingThread, ParentsNamedByNumber) {
  const QList<qv::MeetingSummary> meetings = summaries(R"([
      {"id":7,"started_at":"2026-03-01T09:00:00Z"},
      {"id":8,"parent_id":7,"started_at":"2026-03-02T09:00:00Z"},
      {"id":"9","parent_id":"8"}])");
  // The parentheses around the list keep its commas from splitting the macro's arguments.
  EXPECT_EQ(idsOf(meetingThread(meetings, "8")), (QStringList{"7", "8", "9"}));
  const qv::Meeting meeting = qv::Meeting::fromJson(object(R"({"id": 8, "parent_id": 7})"));
  EXPECT_EQ(meeting.parentId, QStringLiteral("7"));
}

// The second B has no parent, which cuts the link to A and leaves A alone, hence the empty thread.
// If the first B counted, the result would be A, B.
TEST(MeetingThread, LaterEntryWithTheSameIdWins) {
  const QList<qv::MeetingSummary> meetings = summaries(R"([
      {"id":"A"}, {"id":"B","parent_id":"A"}, {"id":"B","parent_id":null,"title":"new"}])");
  EXPECT_TRUE(meetingThread(meetings, "A").isEmpty());
}

TEST(MeetingThread, LongChainsAndLoopsStayBounded) {
  QList<qv::MeetingSummary> chain;
  for (int i = 0; i < 5000; ++i) {
    qv::MeetingSummary m;
    m.id = QString::number(i);
    if (i > 0) m.parentId = QString::number(i - 1);
    chain << m;
  }
  // Now every meeting has a parent, so the climb from 2500 finds no root and has to stop when it
  // comes round. The thread then runs 2500 to 4999, and on from 0 to 2499, each once.
  chain.first().parentId = "4999";  // one big loop
  const QList<qv::MeetingSummary> thread = meetingThread(chain, "2500");
  // ASSERT ends the test on a wrong size, since first() and last() must not be called on an empty
  // list.
  ASSERT_EQ(thread.size(), 5000);
  EXPECT_EQ(thread.first().id, "2500");
  EXPECT_EQ(thread.last().id, "2499");
}

}  // namespace
