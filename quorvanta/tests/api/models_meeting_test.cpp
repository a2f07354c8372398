// The meeting records read from the service's answers: fields, defaults for missing or odd
// values, and the type error of an unusable id.

#include "api/models/meeting.h"
#include "core/json_util.h"

#include <gtest/gtest.h>

namespace {

// Feeds JSON literals to the fromJson readers of the meeting records, from a full meeting down to
// the small answers, and compares the fields they fill. The helper uses the program's own decoder
// and takes the result as a map, so a literal must be valid JSON with a map on top. In most fields
// a value of the wrong kind gives a default or its text form. An id, or a folder id in a list
// entry, of an unusable kind throws JsonTypeError instead. Meeting and MeetingSummary read status,
// id and parent from the same keys, so several tests check both.
QJsonObject parse(const char* text) { return json::decode(QByteArray(text))->toObject(); }

}  // namespace

TEST(MeetingModel, ReadsAFullMeeting) {
  // Good and odd values are mixed on purpose, such as "x" among the marks and 7 as a speaker's
  // name, so one record shows that an odd entry does not spoil its neighbours.
  const QJsonObject json = parse(R"({
    "id": "m1", "status": "ready", "title": "Plan", "started_at": "2026-03-01T09:00:00Z",
    "duration_sec": 125, "has_audio": true, "bookmarked": true, "template": "standup",
    "template_auto": true, "processing_tier": "later", "processing_started_at": "2026-03-01T09:05:00Z",
    "eta_seconds": 90.5, "marks": [12, "x", 40.5], "speaker_names": {"SPEAKER_1": "Ana", "SPEAKER_2": 7},
    "voice_suggestions": {"SPEAKER_2": "Bo"}, "auto_labels": ["SPEAKER_1", 3], "parent_id": "m0",
    "summary_json": {"summary": "Short", "key_points": ["a", 2], "decisions": ["d"], "follow_ups": [],
      "notes": [{"theme": "t"}], "kind": "call", "language": "English",
      "action_items": [{"task": "Send", "owner": "SPEAKER_1", "due": "Friday", "done": true, "source": "I send"},
                       "not a map"],
      "previous_action_items": [{"task": "Old", "status": "done", "note": "ok"}, {"task": "Other"}]},
    "transcript_json": {"segments": [{"speaker": "SPEAKER_1", "start": 1.5, "end": 4, "text": "Hi"},
                                     {"speaker": 2, "start": "x", "text": 5}]}})");
  const qv::Meeting m = qv::Meeting::fromJson(json);
  EXPECT_EQ(m.raw, json);
  EXPECT_EQ(m.id, "m1");
  EXPECT_EQ(m.status, qv::MeetingStatus::Ready);
  EXPECT_EQ(m.title, QStringLiteral("Plan"));
  EXPECT_EQ(m.startedAt, "2026-03-01T09:00:00Z");
  EXPECT_EQ(m.durationSec, 125);
  EXPECT_TRUE(m.hasAudio && m.bookmarked && m.templateAuto);
  EXPECT_EQ(m.standardTemplate, qv::StandardTemplate::Standup);
  EXPECT_EQ(m.processingTier, qv::ProcessingTier::Later);
  EXPECT_EQ(m.processingStartedAt, "2026-03-01T09:05:00Z");
  EXPECT_EQ(m.etaSeconds, 90.5);
  // The text "x" is dropped, so positions shift: 40.5 was sent third and is read second.
  EXPECT_EQ(m.marks, (QList<double>{12, 40.5}));
  // A known label gives its name, and a label without a usable name gives the label itself.
  EXPECT_EQ(m.speakerName("SPEAKER_1"), "Ana");
  EXPECT_EQ(m.speakerName("SPEAKER_2"), "SPEAKER_2");  // a name that is not a text is none
  EXPECT_EQ(m.voiceSuggestions.value("SPEAKER_2"), "Bo");
  // The number 3 is dropped here, while the key points below turn a number into text.
  EXPECT_EQ(m.autoLabels, QStringList{"SPEAKER_1"});
  EXPECT_EQ(m.parentId, QStringLiteral("m0"));

  ASSERT_TRUE(m.minutes);
  const qv::Minutes& minutes = *m.minutes;
  EXPECT_EQ(minutes.summary, "Short");
  // The 2 becomes "2" and keeps its place in the list.
  EXPECT_EQ(minutes.keyPoints, (QStringList{"a", "2"}));
  EXPECT_EQ(minutes.decisions, QStringList{"d"});
  EXPECT_TRUE(minutes.followUps.isEmpty());
  EXPECT_TRUE(minutes.notes.isArray());
  EXPECT_EQ(minutes.kind, qv::MeetingKind::Call);
  EXPECT_EQ(minutes.language, QJsonValue("English"));
  ASSERT_EQ(minutes.actionItems.size(), 2);  // positions are the service's indexes: none dropped
  const qv::ActionItem& item = minutes.actionItems[0];
  EXPECT_EQ(item.task, "Send");
  EXPECT_EQ(item.owner, QStringLiteral("SPEAKER_1"));
  EXPECT_EQ(item.due, QStringLiteral("Friday"));
  EXPECT_TRUE(item.done);
  EXPECT_EQ(item.source, QStringLiteral("I send"));
  // The entry "not a map" reads as an item with an empty task and still holds index 1.
  EXPECT_EQ(minutes.actionItems[1].task, "");
  ASSERT_EQ(minutes.previousActionItems.size(), 2);
  EXPECT_EQ(minutes.previousActionItems[0].status, qv::PreviousItemStatus::Done);
  EXPECT_EQ(minutes.previousActionItems[0].statusText, "done");
  EXPECT_EQ(minutes.previousActionItems[0].note, QStringLiteral("ok"));
  // This item was sent without a status, which reads as open in both the enum and its text.
  EXPECT_EQ(minutes.previousActionItems[1].status, qv::PreviousItemStatus::Open);
  EXPECT_EQ(minutes.previousActionItems[1].statusText, "open");

  ASSERT_EQ(m.segments.size(), 2);
  EXPECT_EQ(m.segments[0].speaker, "SPEAKER_1");
  EXPECT_EQ(m.segments[0].start, 1.5);
  // The end sent, 4, wins over the start, 1.5.
  EXPECT_EQ(m.segments[0].endOrStart(), 4);
  EXPECT_EQ(m.segments[0].text, "Hi");
  // A speaker sent as the number 2 becomes the label "2".
  EXPECT_EQ(m.segments[1].speaker, "2");
  EXPECT_FALSE(m.segments[1].start);
  // The start "x" is no number and no end was sent, so there is no time to fall back on.
  EXPECT_FALSE(m.segments[1].endOrStart());
  EXPECT_EQ(m.segments[1].text, "5");
}

TEST(MeetingModel, AStatusIsOneOfThreeOrUnknown) {
  // Only the service's three words, as written, name a status; anything else is unknown.
  const struct {
    QJsonValue sent;
    qv::MeetingStatus status;
  } cases[] = {
      {QStringLiteral("processing"), qv::MeetingStatus::Processing},
      {QStringLiteral("ready"), qv::MeetingStatus::Ready},
      {QStringLiteral("error"), qv::MeetingStatus::Error},
      {QStringLiteral("queued"), qv::MeetingStatus::Unknown},
      {QStringLiteral("Ready"), qv::MeetingStatus::Unknown},
      {QString(), qv::MeetingStatus::Unknown},
      {QJsonValue(1), qv::MeetingStatus::Unknown},
      {QJsonValue(), qv::MeetingStatus::Unknown},
      {QJsonValue(QJsonValue::Undefined), qv::MeetingStatus::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json::encode(QJsonArray{c.sent}).toStdString());
    EXPECT_EQ(qv::meetingStatusFromJson(c.sent), c.status);
    // The record keeps the text as sent.
    QJsonObject sent{{"id", "m"}};
    // The Undefined row stands for a missing key, so nothing is inserted for it.
    if (!c.sent.isUndefined()) sent.insert("status", c.sent);
    EXPECT_EQ(qv::Meeting::fromJson(sent).status, c.status);
    // For the row without the key, raw.value gives Undefined, which equals what the row sent.
    // Unknown words such as "queued" must also survive here, although the enum drops them.
    EXPECT_EQ(qv::MeetingSummary::fromJson(sent).raw.value("status"), c.sent);
  }
}

TEST(MeetingModel, OddOrMissingValuesReadAsTheirDefaults) {
  // A meeting still processing has little more than its id; values of another kind are ignored.
  const qv::Meeting m = qv::Meeting::fromJson(parse(R"({
    "id": 42, "title": 5, "duration_sec": "60", "has_audio": "true", "bookmarked": 1, "marks": "x",
    "speaker_names": [], "parent_id": "", "summary_json": [], "transcript_json": {"segments": {}}})"));
  EXPECT_EQ(m.id, "42");
  EXPECT_EQ(m.status, qv::MeetingStatus::Unknown);
  // A number is no title, although the id just above accepts one.
  EXPECT_FALSE(m.title);
  EXPECT_FALSE(m.durationSec);
  // Flags need a JSON true: the text "true" and the number 1 both read as false, as does the
  // missing template_auto.
  EXPECT_FALSE(m.hasAudio || m.bookmarked || m.templateAuto);
  // The speaker names were sent as a list and the segments as a map; a container of the wrong kind
  // reads as empty.
  EXPECT_TRUE(m.marks.isEmpty() && m.speakerNames.isEmpty() && m.segments.isEmpty());
  // An empty parent id means no parent, not a parent with an empty id.
  EXPECT_FALSE(m.parentId);
  // A summary that is a list gives no minutes at all, rather than empty ones, so callers must test
  // minutes before reading it.
  EXPECT_FALSE(m.minutes);

  const qv::ActionItem item =
      qv::ActionItem::fromJson(parse(R"({"task": 3, "owner": "Unassigned", "due": 5, "done": "yes"})"));
  EXPECT_EQ(item.task, "3");
  EXPECT_EQ(item.owner, QStringLiteral("Unassigned"));  // kept as written; it only means "no owner"
  EXPECT_FALSE(item.hasOwner());
  EXPECT_EQ(item.due, QStringLiteral("5")) << "a due sent as a number is its digits";
  EXPECT_FALSE(item.done);
  EXPECT_TRUE(qv::ActionItem::fromJson(parse(R"({"owner": "Ana"})")).hasOwner());
}

// A list of a team shows an item's owner and due whatever the service sent, in the text form; the
// last-time brief takes only the decisions that are texts.
TEST(MeetingModel, KeepsTheTextFormsOfOwnersAndDuesAndTheDecisionsThatAreTexts) {
  struct Case {
    const char* value;  // the JSON of "owner" and "due"; null for a missing key
    std::optional<QString> text;
  };
  // An empty text and no text differ here: the row "" expects an optional that holds an empty
  // string, while null and a missing key expect an empty optional.
  const Case cases[] = {{nullptr, std::nullopt},
                        {"null", std::nullopt},
                        {R"("SPEAKER_1")", QStringLiteral("SPEAKER_1")},
                        {R"("Unassigned")", QStringLiteral("Unassigned")},
                        {R"("")", QString()},
                        {"5", QStringLiteral("5")},
                        {"2.5", QStringLiteral("2.5")},
                        {"false", QStringLiteral("false")},
                        {R"({"name":"Ana"})", QStringLiteral(R"({"name":"Ana"})")},
                        {R"(["a",1])", QStringLiteral(R"(["a",1])")}};
  for (const Case& c : cases) {
    // The same value goes into both keys. A null pointer builds "{}", so a missing key is tested
    // apart from the JSON null.
    const QByteArray json =
        c.value ? QByteArray(R"({"owner":)") + c.value + R"(,"due":)" + c.value + "}" : QByteArray("{}");
    const qv::ActionItem item = qv::ActionItem::fromJson(parse(json.constData()));
    EXPECT_EQ(item.ownerText, c.text) << json.constData();
    // Unlike due, which a later test covers, dueText keeps false, maps and lists, in their JSON
    // form.
    EXPECT_EQ(item.dueText, c.text) << json.constData();
  }

  const qv::Minutes minutes =
      qv::Minutes::fromJson(parse(R"({"decisions": [" Ship it ", 3, {"a": 1}, "   ", null, "Hire"]})"));
  // Three of the six entries are texts. They are not trimmed, so the blank one stays too.
  EXPECT_EQ(minutes.textDecisions, (QStringList{" Ship it ", "   ", "Hire"}));
  // Here the six entries keep their positions: 3 becomes "3", the map its compact JSON, and null
  // an empty text. An index into this list therefore does not fit textDecisions, where "Hire" is
  // at 2 instead of 5.
  EXPECT_EQ(minutes.decisions, (QStringList{" Ship it ", "3", R"({"a":1})", "   ", "", "Hire"}));
}

// The minutes, their editor and their messaging-app text read a due one way: a text as written,
// a number as its digits, nothing for anything else.
TEST(MeetingModel, ReadsADueOneWay) {
  struct Case {
    const char* value;  // the JSON of "due"; null for a missing key
    std::optional<QString> due;
  };
  // An empty due counts as none, but " Fri " keeps its spaces.
  const Case cases[] = {{nullptr, std::nullopt},
                        {"null", std::nullopt},
                        {R"("Friday")", QStringLiteral("Friday")},
                        {R"(" Fri ")", QStringLiteral(" Fri ")},
                        {R"("")", std::nullopt},
                        {"15", QStringLiteral("15")},
                        {"2.5", QStringLiteral("2.5")},
                        {"false", std::nullopt},
                        {R"({"day":"Fri"})", std::nullopt},
                        {R"(["Fri"])", std::nullopt}};
  for (const Case& c : cases) {
    const QByteArray json = c.value ? QByteArray(R"({"due":)") + c.value + "}" : QByteArray("{}");
    EXPECT_EQ(qv::ActionItem::fromJson(parse(json.constData())).due, c.due) << json.constData();
  }
}

// A follow-up names the meeting it continues by that meeting's id, which may come as a number.
TEST(MeetingModel, ReadsTheParentAsAnId) {
  struct Case {
    const char* value;
    std::optional<QString> parent;
  };
  // A parent of true or {} reads as none and does not throw, unlike the meeting's own id.
  const Case cases[] = {{R"("m0")", QStringLiteral("m0")},
                        {"17", QStringLiteral("17")},
                        {R"("")", std::nullopt},
                        {"null", std::nullopt},
                        {"true", std::nullopt},
                        {"{}", std::nullopt}};
  for (const Case& c : cases) {
    const QByteArray json = QByteArray(R"({"id": "m1", "parent_id": )") + c.value + "}";
    EXPECT_EQ(qv::Meeting::fromJson(parse(json.constData())).parentId, c.parent) << json.constData();
    // The list entry must agree with the full meeting on the parent, whichever record it is read
    // from.
    EXPECT_EQ(qv::MeetingSummary::fromJson(parse(json.constData())).parentId, c.parent) << json.constData();
  }
}

TEST(MeetingModel, ReadsMinutesAsTheViewOfAMeetingOnThisComputerShowsThem) {
  // The action items mix a plain text, a full map, a map without a task and an empty map, since
  // the stored view has to show something for them.
  const qv::Minutes minutes = qv::Minutes::fromJson(parse(R"({"summary": "Done.", "action_items": [
      "Call the bank",
      {"task": "Send the deck", "owner": "SPEAKER_1", "due": 5},
      {"owner": 7},
      {}]})"));
  EXPECT_EQ(qv::summaryIfText(minutes), QStringLiteral("Done."));
  // A plain text becomes the task. A map without a task shows its own JSON there, so {"owner":7}
  // gives that text as the task and "7" as the owner. Missing owners and dues are empty texts, not
  // absent ones.
  EXPECT_EQ(
      qv::storedActionItems(minutes),
      (QList<qv::StoredActionItem>{
          {"Call the bank", "", ""}, {"Send the deck", "SPEAKER_1", "5"}, {"{\"owner\":7}", "7", ""}, {"{}", "", ""}}));
  // The summary 3 is not turned into "3" here.
  EXPECT_EQ(qv::summaryIfText(qv::Minutes::fromJson(parse(R"({"summary": 3})"))), std::nullopt);
}

TEST(MeetingModel, ReadsAListEntry) {
  struct Case {
    const char* json;
    // Each row brings its own check, because the rows fill different fields.
    std::function<void(const qv::MeetingSummary&)> check;
  };
  const Case cases[] = {
      {R"({"id": "a", "status": "ready", "title": "T", "started_at": "2026-01-02", "created_at": "2026-01-01",
           "duration_sec": 61, "folder_id": "f1", "folder_auto": true, "folder_suggested": "f2", "bookmarked": true,
           "shared_from": {"name": "x"}, "parent_id": "p", "error": "E", "processing_tier": "later", "queued": true,
           "eta_seconds": 30})",
       [](const qv::MeetingSummary& m) {
         EXPECT_EQ(m.id, "a");
         EXPECT_EQ(m.status, qv::MeetingStatus::Ready);
         EXPECT_EQ(m.title, QStringLiteral("T"));
         // The start is used although an earlier creation time was sent as well.
         EXPECT_EQ(m.sortKey(), "2026-01-02");
         EXPECT_EQ(m.durationSec, 61);
         EXPECT_EQ(m.folderId, QStringLiteral("f1"));
         EXPECT_EQ(m.folderSuggested, QStringLiteral("f2"));
         EXPECT_TRUE(m.folderAuto && m.bookmarked && m.sharedFrom && m.queued);
         EXPECT_EQ(m.parentId, QStringLiteral("p"));
         EXPECT_EQ(m.error, QStringLiteral("E"));
         EXPECT_EQ(m.processingTier, qv::ProcessingTier::Later);
         EXPECT_EQ(m.etaSeconds, 30);
       }},
      // A blank title shows the fallback, the creation time sorts when there is no start, a
      // null folder or share is none, a numeric folder id reads as its digits.
      {R"({"id": 7, "title": "", "created_at": "2026-01-01", "folder_id": null, "folder_suggested": 12,
           "shared_from": null, "error": "", "bookmarked": "yes"})",
       [](const qv::MeetingSummary& m) {
         EXPECT_EQ(m.id, "7");
         EXPECT_FALSE(m.title);
         EXPECT_EQ(m.sortKey(), "2026-01-01");
         EXPECT_FALSE(m.folderId);
         EXPECT_EQ(m.folderSuggested, QStringLiteral("12"));
         EXPECT_FALSE(m.sharedFrom || m.bookmarked || m.error);
       }},
      // A local record: no status, purged once the service copy is gone.
      {R"({"id": "l", "purged": true, "started_at": 5})",
       [](const qv::MeetingSummary& m) {
         EXPECT_TRUE(m.purged);
         EXPECT_EQ(m.status, qv::MeetingStatus::Unknown);
         // The start 5 is no text and there is no creation time, so the sort key is empty.
         EXPECT_EQ(m.sortKey(), "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const QJsonObject json = parse(c.json);
    const qv::MeetingSummary m = qv::MeetingSummary::fromJson(json);
    // The raw answer is compared whole, so keys the record does not read must survive as well.
    EXPECT_EQ(m.raw, json);
    c.check(m);
  }
}

TEST(MeetingModel, ReadsTheSmallerAnswers) {
  const qv::MeetingTranslation translation =
      qv::MeetingTranslation::fromJson(parse(R"({"summary_json": {"summary": "Kurz"}, "segment_texts": ["a", 2]})"));
  EXPECT_EQ(translation.minutes.summary, "Kurz");
  EXPECT_EQ(translation.segmentTexts, (QStringList{"a", "2"}));
  // Without a summary the translation still has minutes, only empty ones; in Meeting they are
  // optional.
  EXPECT_TRUE(qv::MeetingTranslation::fromJson(parse("{}")).minutes.isEmpty());

  const qv::MeetingAnswer answer = qv::MeetingAnswer::fromJson(parse(R"({"answer": "Yes", "citations": [3, "x", 1]})"));
  EXPECT_EQ(answer.answer, QStringLiteral("Yes"));
  // The text "x" is dropped and the order sent is kept: 3 stays before 1.
  EXPECT_EQ(answer.citations, (QList<int>{3, 1}));
  EXPECT_FALSE(qv::MeetingAnswer::fromJson(parse(R"({"answer": 5})")).answer);

  const qv::FollowupDraft draft = qv::FollowupDraft::fromJson(parse(R"({"subject": 1, "body": "Hi"})"));
  EXPECT_FALSE(draft.subject);  // the screen's own subject then
  EXPECT_EQ(draft.body, "Hi");

  const qv::TalkShare share = qv::TalkShare::fromJson(parse(R"({"speaker": "S1", "share": "half"})"));
  EXPECT_EQ(share.speaker, "S1");
  // A share that is no number counts as 0.
  EXPECT_EQ(share.share, 0);

  // The expiry is held as a JSON value, so an explicit null stays a null.
  EXPECT_EQ(qv::ShareLink::fromJson(parse(R"({"url": "u", "expires_at": null})")).expiresAt,
            QJsonValue(QJsonValue::Null));
  const qv::SearchHit hit = qv::SearchHit::fromJson(parse(R"({"id": "m", "where": "transcript", "speaker": "S2"})"));
  EXPECT_EQ(hit.id, "m");
  EXPECT_FALSE(hit.title);
  EXPECT_EQ(hit.where, QJsonValue("transcript"));
  EXPECT_EQ(hit.speaker, "S2");
}

TEST(MeetingModel, AnIdThatIsNoTextNorNumberIsATypeError) {
  // A map, a list and a boolean are the kinds refused; numbers pass, as the id 42 above shows.
  for (const char* json : {R"({"id": {}})", R"({"id": [1]})", R"({"id": true})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(qv::Meeting::fromJson(parse(json)), JsonTypeError);
    EXPECT_THROW(qv::MeetingSummary::fromJson(parse(json)), JsonTypeError);
  }
  // The error names the first odd id in the order id, folder, suggested folder, whatever the
  // order of the keys.
  const struct {
    const char* json;
    // The message must contain the record's name and the quoted key; its other words are free.
    // QJsonObject sorts its keys, which puts folder_id before id, so the second row proves that
    // the reader follows its own order.
    const char* named;
  } cases[] = {
      {R"({"id": "a", "folder_id": {}})", "MeetingSummary \"folder_id\""},
      {R"({"id": [], "folder_id": {}, "folder_suggested": true})", "MeetingSummary \"id\""},
      {R"({"id": 3, "folder_id": {}, "folder_suggested": true})", "MeetingSummary \"folder_id\""},
      {R"({"id": 3, "folder_id": "f", "folder_suggested": true})", "MeetingSummary \"folder_suggested\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      qv::MeetingSummary::fromJson(parse(c.json));
      // Reached if nothing was thrown. It records a failure without leaving the loop, so the
      // remaining rows still run.
      ADD_FAILURE() << "no type error";
    } catch (const JsonTypeError& e) {
      EXPECT_TRUE(QString::fromStdString(e.what()).contains(c.named)) << e.what();
    }
  }
}
