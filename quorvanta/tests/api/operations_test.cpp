// Every operation of the service client over _send: its request as the service received it
// (method, raw path and query, body, Content-Type), what it returns from a given answer, and its
// failure text for a 500 answer without an "error" text.

#include "tests/support/api_fixture.h"

#include <QDate>

using namespace apitest;

namespace {

// One overload per result type, picked by the task handed in, brings the operations in the table
// to the same task type, so rows with different results fit together. A failure inside the awaited
// operation leaves through the wrapper unchanged and reaches run(). The task is taken by value, so
// the coroutine holds it until it is done; a reference to the temporary that the lambdas pass
// would dangle at the first suspension.
QCoro::Task<QJsonValue> asJson(QCoro::Task<> task) {
  co_await task;
  // Undefined marks an operation without a result. It is the value of kNothing, and it differs
  // from JSON null, which is itself a result below.
  co_return QJsonValue(QJsonValue::Undefined);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<QJsonObject>> task) {
  const QList<QJsonObject> value = co_await task;
  QJsonArray out;
  for (const QJsonObject& o : value) out.append(o);
  co_return QJsonValue(out);
}
// Only the raw map is compared. The rows with a null and with an absent vibe both expect {}, so
// raw has to be an empty map there and not null.
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::Vibe> task) {
  const qv::Vibe value = co_await task;
  co_return QJsonValue(value.raw);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::PrepBriefs> task) {
  QJsonObject out;
  const qv::PrepBriefs briefs = co_await task;
  // QJsonObject keeps its keys sorted, so the order in which the briefs are walked has no effect
  // on the comparison. A brief without a top owner gets an explicit null instead of losing the
  // key.
  for (auto it = briefs.begin(); it != briefs.end(); ++it)
    out.insert(it.key(), QJsonObject{{"open", it->open},
                                     {"top_owner", it->topOwner ? QJsonValue(*it->topOwner) : QJsonValue()},
                                     {"top_owner_count", it->topOwnerCount}});
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::AccountAnswer> task) {
  const qv::AccountAnswer value = co_await task;
  QJsonArray sources;
  // A source without a title is written with null, so a missing title cannot pass for an empty
  // one. The list is written even when empty: {"answer":"a","sources":[]} comes back as it was
  // sent.
  for (const qv::AskSource& s : value.sources)
    sources.append(QJsonObject{{"meeting_id", s.meetingId},
                               {"title", s.title ? QJsonValue(*s.title) : QJsonValue()},
                               {"started_at", s.startedAt},
                               {"quote", s.quote}});
  co_return QJsonValue(QJsonObject{{"answer", value.answer}, {"sources", sources}});
}
// Shared by the two overloads below, so that a variant has the same form alone in a list and among
// the suggestions of a replacement.
QJsonObject termVariantJson(const qv::TermVariant& v) { return QJsonObject{{"text", v.text}, {"count", v.count}}; }
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::TermVariant>> task) {
  QJsonArray out;
  for (const qv::TermVariant& v : co_await task) out.append(termVariantJson(v));
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::TermReplacement> task) {
  const qv::TermReplacement value = co_await task;
  QJsonArray suggestions;
  for (const qv::TermVariant& v : value.suggestions) suggestions.append(termVariantJson(v));
  co_return QJsonValue(QJsonObject{{"replaced", value.replaced}, {"suggestions", suggestions}});
}
// Records answer with what identifies them (a folder with the whole answer it keeps).
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::Folder> task) {
  const qv::Folder value = co_await task;
  // The createFolder row shows that raw is the inner map: the answer {"folder":{"id":"f"}} has to
  // come back as {"id":"f"}, without the envelope.
  co_return QJsonValue(value.raw);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::Folder>> task) {
  QJsonArray out;
  for (const qv::Folder& folder : co_await task) out.append(folder.raw);
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::MeetingTemplate>> task) {
  QJsonArray out;
  for (const qv::MeetingTemplate& entry : co_await task) out.append(QJsonObject{{"id", entry.id}});
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::Person>> task) {
  QJsonArray out;
  for (const qv::Person& person : co_await task) out.append(QJsonObject{{"id", person.id}});
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::PersonOverview> task) {
  const qv::PersonOverview value = co_await task;
  // An id that is absent reads as the empty text, so the answer {"person":{}} gives
  // {"person":{"id":""}} and not a null id.
  co_return QJsonValue(QJsonObject{{"person", QJsonObject{{"id", value.person.id}}}});
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::Team> task) {
  const qv::Team value = co_await task;
  co_return QJsonValue(QJsonObject{{"id", value.id}});
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::Team>> task) {
  QJsonArray out;
  for (const qv::Team& team : co_await task) out.append(QJsonObject{{"id", team.id}});
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::TeamTask>> task) {
  QJsonArray out;
  for (const qv::TeamTask& teamTask : co_await task) out.append(teamTask.raw);
  co_return QJsonValue(out);
}
// The records answer their JSON as it came (a translation its two parts).
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::MeetingSummary>> task) {
  QJsonArray out;
  for (const qv::MeetingSummary& m : co_await task) out.append(m.raw);
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::Meeting> task) { co_return QJsonValue((co_await task).raw); }
// For patchMinutes raw is the map inside summary_json: {"summary_json":{"summary":"s"}} comes back
// as {"summary":"s"}.
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::Minutes> task) { co_return QJsonValue((co_await task).raw); }
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::TalkShare>> task) {
  QJsonArray out;
  for (const qv::TalkShare& t : co_await task) out.append(QJsonObject{{"speaker", t.speaker}, {"share", t.share}});
  co_return QJsonValue(out);
}
// The small answers as the fields they were read into (absent and empty fields left out).
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::MeetingAnswer> task) {
  const qv::MeetingAnswer a = co_await task;
  QJsonObject out;
  if (a.answer) out["answer"] = *a.answer;
  QJsonArray citations;
  for (int c : a.citations) citations.append(c);
  // An answer with no citations and one with an empty list give the same JSON here, so the row
  // cannot tell them apart.
  if (!citations.isEmpty()) out["citations"] = citations;
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::FollowupDraft> task) {
  const qv::FollowupDraft d = co_await task;
  QJsonObject out;
  if (d.subject) out["subject"] = *d.subject;
  // The subject is optional but the body is a plain text, so absence shows as emptiness here; a
  // body sent as "" is left out too.
  if (!d.body.isEmpty()) out["body"] = d.body;
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::ShareLink> task) {
  const qv::ShareLink l = co_await task;
  QJsonObject out{{"url", l.url}};
  // The expiry is kept as a JSON value. Only undefined is left out: a null held here would still
  // be written, as an expires_at of null.
  if (!l.expiresAt.isUndefined()) out["expires_at"] = l.expiresAt;
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::SharePreview> task) {
  const qv::SharePreview p = co_await task;
  QJsonObject out{{"title", p.title}};
  // Tests presence and not the number, so a duration of 0 would be written while an absent one is
  // not.
  if (p.durationSec) out["duration_sec"] = *p.durationSec;
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::SearchHit>> task) {
  QJsonArray out;
  for (const qv::SearchHit& h : co_await task) out.append(QJsonObject{{"id", h.id}});
  co_return QJsonValue(out);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::MeetingTranslation> task) {
  const qv::MeetingTranslation t = co_await task;
  co_return QJsonValue(
      QJsonObject{{"summary_json", t.minutes.raw}, {"segment_texts", QJsonArray::fromStringList(t.segmentTexts)}});
}
// A task as the fields that address it and its text.
QCoro::Task<QJsonValue> asJson(QCoro::Task<QList<qv::Task>> task) {
  const QList<qv::Task> value = co_await task;
  QJsonArray out;
  // The done flag is not part of this form: the second getTasks row answers "done":true and yet
  // expects only these three keys. An absent index or text becomes null and so differs from 0 and
  // from "".
  for (const qv::Task& t : value)
    out.append(QJsonObject{{"meeting_id", t.meetingId},
                           {"idx", t.idx ? QJsonValue(*t.idx) : QJsonValue()},
                           {"task", t.task ? QJsonValue(*t.task) : QJsonValue()}});
  co_return QJsonValue(out);
}
// The self space as the sizes of its lists and what is being written up.
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::SelfSpace> task) {
  const qv::SelfSpace value = co_await task;
  // Sizes count elements whatever they hold: two empty maps under ideas give 2, and lists missing
  // from the answer give 0.
  co_return QJsonObject{{"processing", value.processing},      {"todos", value.todos.size()},
                        {"reminders", value.reminders.size()}, {"ideas", value.ideas.size()},
                        {"decisions", value.decisions.size()}, {"talks", value.talks.size()}};
}
// The usage figures as the screen shows them.
QCoro::Task<QJsonValue> asJson(QCoro::Task<qv::UsageStats> task) {
  const qv::UsageStats value = co_await task;
  // The count of meetings is held as text: the answer carries the number 3 and the row expects
  // "3", while streak_weeks stays a number. A first meeting that is absent becomes null.
  co_return QJsonObject{{"meetings", value.meetings},
                        {"first_meeting", value.firstMeeting ? QJsonValue(*value.firstMeeting) : QJsonValue()},
                        {"streak_weeks", value.streakWeeks},
                        {"self_days", QJsonArray::fromStringList(value.selfDays)}};
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<QStringList> task) {
  const QStringList value = co_await task;
  co_return QJsonValue(QJsonArray::fromStringList(value));
}
// importShare returns the bare id, so its expectation is a JSON text, "m9", and not a map.
QCoro::Task<QJsonValue> asJson(QCoro::Task<QString> task) {
  const QString value = co_await task;
  co_return QJsonValue(value);
}
QCoro::Task<QJsonValue> asJson(QCoro::Task<std::optional<QString>> task) {
  const std::optional<QString> value = co_await task;
  // Null stands for no conflict and a text, even an empty one, for a conflict. The patchPerson
  // rows therefore expect null, not kNothing.
  co_return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue j(const char* text) { return *json::decode(QByteArray(text)); }
const QJsonValue kNothing(QJsonValue::Undefined);

Api& A() { return Api::instance(); }

// A meeting id that needs encoding: a blank, a slash and a non-ASCII letter.
const QString kId = QStringLiteral("m 1/\u00fc");
// Holds kId percent-encoded as one path segment: the blank becomes %20, the slash %2F and the
// letter, in UTF-8, the two bytes %C3%BC. A slash left bare would split the id into two segments.
const std::string M = "/api/meetings/m%201%2F%C3%BC";

// A catalogue text of the system's languages.
using CatalogueText = QString (AppLocalizations::*)() const;

// A row is plain data: the test uses it twice, first with its 200 answer and then with a 500, so
// nothing in it may be used up by the first pass.
struct OpCase {
  const char* name;
  // Returns a fresh task at each call; a task stored in the row would already be finished when the
  // 500 pass came.
  std::function<QCoro::Task<QJsonValue>()> call;
  const char* method;
  std::string target;               // path and query exactly as sent
  // None and "{}" are different claims: getVibe has to send an empty map with a Content-Type,
  // retryMeeting neither body nor Content-Type.
  std::optional<std::string> body;  // none: no body at all
  const char* answer;               // the 200 answer
  QJsonValue expected;              // what the operation returns
  // A pointer to the text's method, so the text is fetched from the system's languages at the
  // moment of comparison.
  CatalogueText fallback;           // the text of a failure that names none
  // False in getTemplates and getSharePreview, the two rows whose requests must go out without
  // Authorization and X-Timezone.
  bool withAuth = true;
};

// Bodies are compared byte by byte, so the order of keys counts: createShareLink sends redact
// before expires_in_days. An argument left out and one that clears are told apart: patchMeeting
// with the id alone sends {}, moveMeeting with nullopt sends a null folder_id, and patchPerson
// with its last flag set sends a null email even though an address is passed along. Some ids and
// queries hold characters that need encoding: "p/1" must arrive as p%2F1, and "a b&c=d" as
// a%20b%26c%3Dd.
std::vector<OpCase> operations() {
  using std::nullopt;
  // Captured by value in the patchMeeting row, because this local is gone once the table has been
  // returned.
  QJsonObject speakers{{"S1", "Ann"}};
  return {
      {"listMeetings", [] { return asJson(A().meetings().listMeetings()); }, "GET", "/api/meetings", nullopt,
       R"({"meetings":[{"id":"a"}],"tip":{"t":1}})", j(R"([{"id":"a"}])"), &AppLocalizations::couldNotLoadMeetings},
      {"getMeeting", [] { return asJson(A().meetings().getMeeting(kId)); }, "GET", M, nullopt, R"({"id":"m","status":"ready"})",
       j(R"({"id":"m","status":"ready"})"), &AppLocalizations::couldNotLoadThisMeeting},
      {"patchMeeting", [speakers] { return asJson(A().meetings().patchMeeting(kId, speakers, true)); }, "PATCH", M,
       R"({"speaker_names":{"S1":"Ann"},"bookmarked":true})", "{}", kNothing, &AppLocalizations::couldNotSaveTryAgain},
      {"patchMeetingEmpty", [] { return asJson(A().meetings().patchMeeting(kId)); }, "PATCH", M, "{}", "{}", kNothing,
       &AppLocalizations::couldNotSaveTryAgain},
      {"moveMeetingOut", [] { return asJson(A().meetings().moveMeeting(kId, nullopt)); }, "PATCH", M, R"({"folder_id":null})",
       "{}", kNothing, &AppLocalizations::couldNotMoveTryAgain},
      {"moveMeetingIn", [] { return asJson(A().meetings().moveMeeting(kId, QStringLiteral("f1"))); }, "PATCH", M,
       R"({"folder_id":"f1"})", "{}", kNothing, &AppLocalizations::couldNotMoveTryAgain},
      {"dismissFolderSuggestion", [] { return asJson(A().meetings().dismissFolderSuggestion(kId)); }, "PATCH", M,
       R"({"folder_suggested":null})", "{}", kNothing, &AppLocalizations::couldNotDismiss},
      {"deleteMeeting", [] { return asJson(A().meetings().deleteMeeting(kId)); }, "DELETE", M, nullopt, "{}", kNothing,
       &AppLocalizations::couldNotDeleteTryAgain},
      {"retryMeeting", [] { return asJson(A().meetings().retryMeeting(kId)); }, "POST", M + "/retry", nullopt, "{}", kNothing,
       &AppLocalizations::couldNotRetryTryAgain},
      {"purgeCloud", [] { return asJson(A().meetings().purgeCloud(kId)); }, "POST", M + "/purge-cloud", nullopt, "{}", kNothing,
       &AppLocalizations::couldNotSaveTryAgain},
      {"deleteAudio", [] { return asJson(A().meetings().deleteAudio(kId)); }, "DELETE", M + "/audio", nullopt, "{}", kNothing,
       &AppLocalizations::couldNotDeleteRecording},
      {"translateMeeting", [] { return asJson(A().minutes().translateMeeting(kId, "German")); }, "POST", M + "/translate",
       R"({"language":"German"})", R"({"summary_json":{},"segment_texts":["a"]})",
       j(R"({"summary_json":{},"segment_texts":["a"]})"), &AppLocalizations::translationFailed},
      {"getVibe", [] { return asJson(A().minutes().getVibe(kId)); }, "POST", M + "/vibe", "{}", R"({"vibe":{"mood":"calm"}})",
       j(R"({"mood":"calm"})"), &AppLocalizations::couldNotReadVibe},
      {"getVibeNull", [] { return asJson(A().minutes().getVibe(kId)); }, "POST", M + "/vibe", "{}", R"({"vibe":null})", j("{}"),
       &AppLocalizations::couldNotReadVibe},
      {"getVibeAbsent", [] { return asJson(A().minutes().getVibe(kId)); }, "POST", M + "/vibe", "{}", "{}", j("{}"),
       &AppLocalizations::couldNotReadVibe},
      {"askMeeting", [] { return asJson(A().minutes().askMeeting(kId, "Why?")); }, "POST", M + "/ask", R"({"question":"Why?"})",
       R"({"answer":"x"})", j(R"({"answer":"x"})"), &AppLocalizations::couldNotAnswer},
      {"getInsights", [] { return asJson(A().minutes().getInsights(kId)); }, "GET", M + "/insights", nullopt,
       R"({"talk_ratio":[{"speaker":"A","share":0.6}]})", j(R"([{"speaker":"A","share":0.6}])"),
       &AppLocalizations::couldNotLoadInsights},
      {"followupDraft", [] { return asJson(A().minutes().followupDraft(kId)); }, "POST", M + "/followup", nullopt,
       R"({"subject":"s"})", j(R"({"subject":"s"})"), &AppLocalizations::couldNotDraftEmail},
      {"emailMinutes", [] { return asJson(A().minutes().emailMinutes(kId)); }, "POST", M + "/email", "{}",
       R"({"sent_to":["a@x.org"]})", j(R"(["a@x.org"])"), &AppLocalizations::couldNotSendTryAgain},
      {"createShareLink", [] { return asJson(A().shares().createShareLink(kId, 7, true)); }, "POST", M + "/share-link",
       R"({"redact":true,"expires_in_days":7})", R"({"url":"u"})", j(R"({"url":"u"})"),
       &AppLocalizations::couldNotCreateLink},
      {"createShareLinkForever", [] { return asJson(A().shares().createShareLink(kId, nullopt, false)); }, "POST",
       M + "/share-link", R"({"redact":false,"expires_in_days":null})", R"({"url":"u"})", j(R"({"url":"u"})"),
       &AppLocalizations::couldNotCreateLink},
      {"editSegment", [] { return asJson(A().minutes().editSegment(kId, 3, QStringLiteral("fixed"))); }, "PATCH",
       M + "/segments/3", R"({"text":"fixed"})", "{}", kNothing, &AppLocalizations::couldNotSaveFix},
      {"editSegmentBoth", [] { return asJson(A().minutes().editSegment(kId, 0, QStringLiteral("t"), QStringLiteral("S2"))); },
       "PATCH", M + "/segments/0", R"({"text":"t","speaker":"S2"})", "{}", kNothing,
       &AppLocalizations::couldNotSaveFix},
      {"patchMinutes",
       [] {
         // The changed fields are the body itself, with no map around them, whereas the answer is
         // wrapped and has to be unwrapped from summary_json.
         return asJson(A().minutes().patchMinutes(kId, QJsonObject{{"summary", "s"}}));
       },
       "PATCH", M + "/minutes", R"({"summary":"s"})", R"({"summary_json":{"summary":"s"}})", j(R"({"summary":"s"})"),
       &AppLocalizations::couldNotSaveTryAgain},
      {"updateMinutesItem",
       [] { return asJson(A().minutes().updateMinutesItem(kId, "decisions", 2, QStringLiteral("t"), true)); }, "PATCH",
       M + "/minutes/items", R"({"kind":"decisions","idx":2,"text":"t","delete":true})", "{}", kNothing,
       &AppLocalizations::couldNotUpdateTryAgain},
      {"updateMinutesItemPlain", [] { return asJson(A().minutes().updateMinutesItem(kId, "key_points", 0)); }, "PATCH",
       M + "/minutes/items", R"({"kind":"key_points","idx":0})", "{}", kNothing,
       &AppLocalizations::couldNotUpdateTryAgain},
      {"suggestTermVariants", [] { return asJson(A().minutes().suggestTermVariants(kId, "Qorvanta")); }, "POST",
       M + "/fix-term/suggest", R"({"term":"Qorvanta"})", R"({"variants":[{"text":"Quorvanta","count":2}]})",
       j(R"([{"text":"Quorvanta","count":2}])"), &AppLocalizations::couldNotGetSuggestions},
      {"replaceTermEverywhere", [] { return asJson(A().minutes().replaceTermEverywhere(kId, "a", "b")); }, "POST",
       M + "/replace-term", R"({"from":"a","to":"b"})", R"({"replaced":3,"suggestions":[{"text":"c","count":1}]})",
       j(R"({"replaced":3,"suggestions":[{"text":"c","count":1}]})"),
       &AppLocalizations::couldNotReplaceTryAgain},
      {"listParticipants", [] { return asJson(A().meetings().listParticipants(kId)); }, "GET", M + "/participants", nullopt,
       R"({"participants":[{"id":"p"}]})", j(R"([{"id":"p"}])"), &AppLocalizations::couldNotLoadParticipants},
      {"addParticipant", [] { return asJson(A().meetings().addParticipant(kId, QStringLiteral("Ann"), QStringLiteral("p1"))); },
       "POST", M + "/participants", R"({"person_id":"p1","name":"Ann"})", "{}", kNothing,
       &AppLocalizations::couldNotAddTryAgain},
      {"removeParticipant", [] { return asJson(A().meetings().removeParticipant(kId, "p/1")); }, "DELETE",
       M + "/participants/p%2F1", nullopt, "{}", kNothing, &AppLocalizations::couldNotRemoveTryAgain},
      {"setTaskDue", [] { return asJson(A().tasks().setTaskDue(kId, 1, QDate(2025, 3, 9))); }, "PATCH", M + "/tasks/1",
       R"({"due_date":"2025-03-09"})", "{}", kNothing, &AppLocalizations::couldNotSaveDate},
      {"setTaskDueClear", [] { return asJson(A().tasks().setTaskDue(kId, 1, nullopt)); }, "PATCH", M + "/tasks/1",
       R"({"due_date":null})", "{}", kNothing, &AppLocalizations::couldNotSaveDate},
      {"setTaskDone", [] { return asJson(A().tasks().setTaskDone(kId, 4, true)); }, "POST", M + "/tasks/4/done",
       R"({"done":true})", "{}", kNothing, &AppLocalizations::couldNotUpdateTask},
      // Account extras and across meetings.
      {"deleteBrandLogo", [] { return asJson(A().settings().deleteBrandLogo()); }, "DELETE", "/api/me/brand-logo", nullopt, "{}",
       kNothing, &AppLocalizations::couldNotRemoveLogo},
      {"brandSiteColors", [] { return asJson(A().settings().brandSiteColors("https://a.example")); }, "POST", "/api/me/brand-site",
       R"({"url":"https://a.example"})", R"({"colors":["#112233"]})", j(R"(["#112233"])"),
       &AppLocalizations::couldNotReadSite},
      {"brandSiteColorsNone", [] { return asJson(A().settings().brandSiteColors("x")); }, "POST", "/api/me/brand-site",
       R"({"url":"x"})", "{}", j("[]"), &AppLocalizations::couldNotReadSite},
      {"setGlossary",
       [] {
         // The expected body spells the last letter of "Zoë" as its two UTF-8 bytes, so an escaped
         // form of it would fail. The answer holds just one of the two terms: what is returned
         // must be the service's list and not the one sent.
         return asJson(A().settings().setGlossary({"Kubernetes", "Zoë"}));
       },
       "PUT", "/api/me/glossary", "{\"terms\":[\"Kubernetes\",\"Zo\xc3\xab\"]}", R"({"glossary":["Kubernetes"]})",
       j(R"(["Kubernetes"])"), &AppLocalizations::couldNotSaveTerms},
      {"getStats", [] { return asJson(A().search().getStats()); }, "GET", "/api/stats", nullopt,
       R"({"meetings":3,"streak_weeks":2,"self_days":["2025-03-07"]})",
       j(R"({"meetings":"3","first_meeting":null,"streak_weeks":2,"self_days":["2025-03-07"]})"),
       &AppLocalizations::couldNotLoadStats},
      {"ask", [] { return asJson(A().search().ask("Q?")); }, "POST", "/api/ask", R"({"question":"Q?"})",
       R"({"answer":"a","sources":[]})", j(R"({"answer":"a","sources":[]})"), &AppLocalizations::couldNotAnswer},
      {"search", [] { return asJson(A().search().search("a b&c=d")); }, "GET", "/api/search?q=a%20b%26c%3Dd", nullopt,
       R"({"results":[{"id":"1"}]})", j(R"([{"id":"1"}])"), &AppLocalizations::searchFailed},
      {"getTasks", [] { return asJson(A().tasks().getTasks()); }, "GET", "/api/tasks", nullopt, R"({"tasks":[]})", j("[]"),
       &AppLocalizations::couldNotLoadTasks},
      {"getTasks", [] { return asJson(A().tasks().getTasks()); }, "GET", "/api/tasks", nullopt,
       R"({"tasks":[{"meeting_id":"m1","idx":2,"task":"t","done":true}]})",
       j(R"([{"meeting_id":"m1","idx":2,"task":"t"}])"), &AppLocalizations::couldNotLoadTasks},
      {"getSelf", [] { return asJson(A().self().getSelf()); }, "GET", "/api/self", nullopt,
       R"({"processing":1,"todos":[{"task":"a"}],"ideas":[{},{}],"talks":[{"id":"n1"}]})",
       j(R"({"processing":1,"todos":1,"reminders":0,"ideas":2,"decisions":0,"talks":1})"),
       &AppLocalizations::couldNotLoadSelf},
      {"setSelfPin", [] { return asJson(A().self().setSelfPin("m1", "decisions", 2, "t", true)); }, "POST", "/api/self/pin",
       R"({"meeting_id":"m1","list":"decisions","idx":2,"text":"t","on":true})", "{}", kNothing,
       &AppLocalizations::couldNotPin},
      {"prepBriefs", [] { return asJson(A().search().prepBriefs({"Standup"})); }, "POST", "/api/prep",
       R"({"titles":["Standup"]})", R"({"briefs":{"Standup":{"open":2,"top_owner":"Ann","top_owner_count":1}}})",
       j(R"({"Standup":{"open":2,"top_owner":"Ann","top_owner_count":1}})"),
       &AppLocalizations::couldNotLoadBriefs},
      {"prepBriefsNull", [] { return asJson(A().search().prepBriefs({})); }, "POST", "/api/prep", R"({"titles":[]})",
       R"({"briefs":null})", j("{}"), &AppLocalizations::couldNotLoadBriefs},
      {"getTemplates", [] { return asJson(A().settings().getTemplates()); }, "GET", "/api/templates", nullopt,
       R"({"templates":[{"id":"t"}]})", j(R"([{"id":"t"}])"), &AppLocalizations::couldNotLoadTemplates, false},
      // Folders.
      {"listFolders", [] { return asJson(A().folders().listFolders()); }, "GET", "/api/folders", nullopt,
       R"({"folders":[{"id":"f"}]})", j(R"([{"id":"f"}])"), &AppLocalizations::couldNotLoadFolders},
      {"createFolder", [] { return asJson(A().folders().createFolder("F")); }, "POST", "/api/folders", R"({"name":"F"})",
       R"({"folder":{"id":"f"}})", j(R"({"id":"f"})"), &AppLocalizations::couldNotCreateFolder},
      {"renameFolder", [] { return asJson(A().folders().renameFolder("f 1", "G")); }, "PATCH", "/api/folders/f%201",
       R"({"name":"G"})", "{}", kNothing, &AppLocalizations::couldNotRenameFolder},
      {"deleteFolder", [] { return asJson(A().folders().deleteFolder("f1")); }, "DELETE", "/api/folders/f1", nullopt, "{}",
       kNothing, &AppLocalizations::couldNotDeleteFolder},
      // People.
      {"listPeople", [] { return asJson(A().people().listPeople()); }, "GET", "/api/people", nullopt,
       R"({"people":[{"id":"p"}]})", j(R"([{"id":"p"}])"), &AppLocalizations::couldNotLoadPeople},
      {"listPeopleFiltered", [] { return asJson(A().people().listPeople("Ann B")); }, "GET", "/api/people?q=Ann%20B", nullopt,
       R"({"people":[]})", j("[]"), &AppLocalizations::couldNotLoadPeople},
      {"getPersonOverview", [] { return asJson(A().people().getPersonOverview("p1")); }, "GET", "/api/people/p1/overview",
       nullopt, R"({"person":{}})", j(R"({"person":{"id":""}})"), &AppLocalizations::couldNotLoadPerson},
      {"patchPerson", [] { return asJson(A().people().patchPerson("p1", QStringLiteral("N"), QStringLiteral("e@x.org"))); },
       "PATCH", "/api/people/p1", R"({"name":"N","email":"e@x.org"})", "{}", QJsonValue(QJsonValue::Null),
       &AppLocalizations::couldNotSaveTryAgain},
      {"patchPersonClearEmail", [] { return asJson(A().people().patchPerson("p1", nullopt, QStringLiteral("e@x.org"), true)); },
       "PATCH", "/api/people/p1", R"({"email":null})", "{}", QJsonValue(QJsonValue::Null),
       &AppLocalizations::couldNotSaveTryAgain},
      {"mergePerson", [] { return asJson(A().people().mergePerson("p1", "p2")); }, "POST", "/api/people/p1/merge",
       R"({"into":"p2"})", "{}", kNothing, &AppLocalizations::couldNotMergeTryAgain},
      // Teams.
      {"listTeams", [] { return asJson(A().teams().listTeams()); }, "GET", "/api/teams", nullopt, R"({"teams":[{"id":"t"}]})",
       j(R"([{"id":"t"}])"), &AppLocalizations::couldNotLoadTeams},
      {"createTeam", [] { return asJson(A().teams().createTeam("T")); }, "POST", "/api/teams", R"({"name":"T"})",
       R"({"id":"t"})", j(R"({"id":"t"})"), &AppLocalizations::couldNotCreateTeam},
      {"joinTeam", [] { return asJson(A().teams().joinTeam("AB CD")); }, "POST", "/api/teams/join", R"({"code":"AB CD"})",
       R"({"id":"t"})", j(R"({"id":"t"})"), &AppLocalizations::couldNotJoinTeam},
      {"getTeam", [] { return asJson(A().teams().getTeam("t1")); }, "GET", "/api/teams/t1", nullopt, R"({"id":"t1"})",
       j(R"({"id":"t1"})"), &AppLocalizations::couldNotLoadThisTeam},
      {"deleteTeam", [] { return asJson(A().teams().deleteTeam("t1")); }, "DELETE", "/api/teams/t1", nullopt, "{}", kNothing,
       &AppLocalizations::couldNotDeleteTryAgain},
      {"leaveTeam", [] { return asJson(A().teams().leaveTeam("t1")); }, "POST", "/api/teams/t1/leave", nullopt, "{}", kNothing,
       &AppLocalizations::couldNotLeaveTeam},
      {"getTeamTasks", [] { return asJson(A().teams().getTeamTasks("t1")); }, "GET", "/api/teams/t1/tasks", nullopt,
       R"({"tasks":[{"task":"x"}]})", j(R"([{"task":"x"}])"), &AppLocalizations::couldNotLoadTeamTasks},
      {"shareMeetingToTeam", [] { return asJson(A().teams().shareMeetingToTeam("t1", "m1")); }, "POST",
       "/api/teams/t1/meetings", R"({"meeting_id":"m1"})", "{}", kNothing, &AppLocalizations::couldNotShare},
      {"getTeamMeeting", [] { return asJson(A().teams().getTeamMeeting("t1", "m/1")); }, "GET", "/api/teams/t1/meetings/m%2F1",
       nullopt, R"({"id":"m/1"})", j(R"({"id":"m/1"})"), &AppLocalizations::couldNotLoadThisMeeting},
      {"unshareTeamMeeting", [] { return asJson(A().teams().unshareTeamMeeting("t1", "m1")); }, "DELETE",
       "/api/teams/t1/meetings/m1", nullopt, "{}", kNothing, &AppLocalizations::couldNotRemoveTryAgain},
      // Shared links.
      {"getSharePreview", [] { return asJson(A().shares().getSharePreview("s/1?x")); }, "GET", "/api/shares/s%2F1%3Fx", nullopt,
       R"({"title":"T"})", j(R"({"title":"T"})"), &AppLocalizations::shareLinkUnavailable, false},
      {"importShare", [] { return asJson(A().shares().importShare("s1")); }, "POST", "/api/shares/s1/import", nullopt,
       R"({"id":"m9"})", QJsonValue("m9"), &AppLocalizations::couldNotImportMeeting},
  };
}

// Without a question mark find() gives npos and the whole target is kept.
// "/api/search?q=a%20b%26c%3Dd" is cut to "/api/search", while the encoded %3F in the path of
// getSharePreview is no separator and stays.
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

}  // namespace

// Each row runs twice: with its 200 answer, where the logged request and the result are checked,
// and with a bare 500, where only the failure is. A new operation is covered by adding a row, plus
// an asJson overload if its result type is new.
TEST_F(ApiFixture, EveryOperationSendsItsRequestAndReadsItsAnswer) {
  registerDevice();
  deviceTimeZone = QStringLiteral("Europe/Oslo");
  for (const OpCase& op : operations()) {
    SCOPED_TRACE(op.name);
    // The log still holds both calls of the previous row; without clearing, the count of one
    // request below would fail from the second row on.
    svc().clearRequests();
    // The answer has to be in place before op.call(), which sends the request. It is set for the
    // bare path, so the query is checked from the log instead.
    svc().forceResponse(op.method, pathOf(op.target), 200, op.answer, 1);
    const auto outcome = run(op.call());
    // Ends the test on failure, because the next line reads the value, which a failed call does
    // not have.
    ASSERT_TRUE(outcome.ok()) << describe(outcome.error);
    EXPECT_EQ(*outcome.value, op.expected);

    const auto requests = svc().requests();
    // One call may cause one request: a repeated or additional one fails here. It must hold before
    // requests[0] is read.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, op.method);
    EXPECT_EQ(r.target, op.target);
    // The header goes with the body: required where the row names one, even "{}", and forbidden
    // where it names none.
    EXPECT_EQ(r.hasHeader("Content-Type"), op.body.has_value());
    if (op.body) {
      EXPECT_EQ(r.body, *op.body);
    } else {
      EXPECT_EQ(r.bodySize, 0u);
    }
    EXPECT_EQ(r.hasHeader("Authorization"), op.withAuth);
    // One flag governs both headers, so a request without authorization must not carry the time
    // zone either.
    EXPECT_EQ(r.hasHeader("X-Timezone"), op.withAuth);

    // A 500 without an "error" text: the operation's fallback.
    svc().forceResponse(op.method, pathOf(op.target), 500, "{}", 1);
    const ApiException e = apiError(run(op.call()));
    // The unary * binds before .*, so the method pointer is applied to the dereferenced object;
    // the outer parentheses are needed because the call would otherwise bind first.
    EXPECT_EQ(errorText(e), (*systemL10n().*op.fallback)());
    EXPECT_EQ(e.statusCode, 500);
  }
}

// All of these answers arrive with status 200, so the failure comes from reading them. It must be
// a JsonTypeError, a different type from the ApiException that error statuses give.
TEST_F(ApiFixture, WrongAnswerShapesFailWithTypeErrors) {
  registerDevice();
  struct Case {
    const char* name;
    std::function<QCoro::Task<QJsonValue>()> call;
    const char* method;
    std::string path;
    const char* answer;
  };
  // listMeetings returns no tips, yet a number among the tips makes it fail: the whole answer is
  // read before the meetings are handed out. Not every gap is an error either: getStats fails on
  // an empty body, whereas brandSiteColors in the table above turns {} into an empty list.
  const Case cases[] = {
      {"meetings missing", [] { return asJson(A().meetings().listMeetings()); }, "GET", "/api/meetings", "{}"},
      {"meetings not a list", [] { return asJson(A().meetings().listMeetings()); }, "GET", "/api/meetings", R"({"meetings":{}})"},
      {"tip list element", [] { return asJson(A().meetings().listMeetings()); }, "GET", "/api/meetings",
       R"({"meetings":[],"tips":[1]})"},
      {"meeting is a list", [] { return asJson(A().meetings().getMeeting("m")); }, "GET", "/api/meetings/m", "[]"},
      {"listed id is a map", [] { return asJson(A().meetings().listMeetings()); }, "GET", "/api/meetings",
       R"({"meetings":[{"id":{}}]})"},
      {"sent_to of numbers", [] { return asJson(A().minutes().emailMinutes("m")); }, "POST", "/api/meetings/m/email",
       R"({"sent_to":[1]})"},
      {"folder missing", [] { return asJson(A().folders().createFolder("F")); }, "POST", "/api/folders", "{}"},
      {"import without id", [] { return asJson(A().shares().importShare("s")); }, "POST", "/api/shares/s/import", "{}"},
      {"empty body", [] { return asJson(A().search().getStats()); }, "GET", "/api/stats", ""},
  };
  for (const Case& c : cases) {
    svc().forceResponse(c.method, c.path, 200, c.answer, 1);
    const auto outcome = run(c.call());
    // Rethrowing a null exception pointer is undefined, so a call that wrongly succeeded has to
    // stop the test here; the rows after it are then not run.
    ASSERT_TRUE(outcome.error) << c.name;
    EXPECT_THROW(std::rethrow_exception(outcome.error), JsonTypeError) << c.name;
  }
}

// Follows one held list through three answers: success with tips, failure, success without tips. A
// failure must leave the tips as they were, a success must replace them, even with nothing.
TEST_F(ApiFixture, MeetingListKeepsTipsOnlyFromASuccessfulAnswer) {
  registerDevice();
  svc().forceResponse("GET", "/api/meetings", 200, R"({"meetings":[],"tip":{"id":"t"},"tips":[{"id":"a"}]})", 1);
  // The caller keeps the tips of the last list that arrived.
  MeetingList held;
  const auto first = run(A().meetings().listMeetingsWithTips());
  ASSERT_TRUE(first.ok());
  held = *first.value;
  EXPECT_EQ(held.tip, qv::HomeTip{.id = "t"});
  ASSERT_EQ(held.tips.size(), 1);

  svc().forceResponse("GET", "/api/meetings", 500, "{}", 1);
  const auto failed = run(A().meetings().listMeetingsWithTips());
  EXPECT_FALSE(failed.ok());
  // The caller's rule in one line: assign only if there is a value. A failed run has none, so held
  // still has tip "t" and its one entry in tips.
  if (failed.value) held = *failed.value;
  EXPECT_TRUE(held.tip);
  EXPECT_EQ(held.tips.size(), 1);

  // tip is null and tips is missing, two ways of saying none; both must empty what the first
  // answer left.
  svc().forceResponse("GET", "/api/meetings", 200, R"({"meetings":[],"tip":null})", 1);
  const auto second = run(A().meetings().listMeetingsWithTips());
  ASSERT_TRUE(second.ok());
  held = *second.value;
  EXPECT_FALSE(held.tip);
  EXPECT_TRUE(held.tips.isEmpty());
}

TEST_F(ApiFixture, StatusTextsAndConflictsOfParticularOperations) {
  registerDevice();
  // ask: 429 shows its own text even when the service sends one.
  svc().forceResponse("POST", "/api/ask", 429, R"({"error":"Rate limited"})", 1);
  EXPECT_EQ(errorText(apiError(run(A().search().ask("Q")))), systemL10n()->tooManyQuestions());

  // patchPerson: 409 answers the conflicting person's id, or the empty text; 500 raises.
  svc().forceResponse("PATCH", "/api/people/p1", 409, R"({"conflict_id":"p7"})", 1);
  // A 409 is a result here and not a failure, so run() succeeds. The task is run without asJson,
  // which leaves the optional text itself to look at.
  auto conflict = run(A().people().patchPerson("p1", QStringLiteral("Ann")));
  ASSERT_TRUE(conflict.ok());
  EXPECT_EQ(*conflict.value, std::optional<QString>(QStringLiteral("p7")));
  // An empty body is no JSON at all; with status 409 that must not raise, in contrast to the empty
  // body of getStats above.
  svc().forceResponse("PATCH", "/api/people/p1", 409, "", 1);
  conflict = run(A().people().patchPerson("p1", QStringLiteral("Ann")));
  ASSERT_TRUE(conflict.ok());
  // The optional is filled with an empty text, which differs from no value: the caller still
  // learns of a conflict, though not with whom.
  EXPECT_EQ(*conflict.value, std::optional<QString>(QString()));
  svc().forceResponse("PATCH", "/api/people/p1", 500, "", 1);
  EXPECT_EQ(apiError(run(A().people().patchPerson("p1", QStringLiteral("Ann")))).statusCode, 500);

  // A team that is already gone counts as deleted; without a connection the delete fails.
  svc().forceResponse("DELETE", "/api/teams/t1", 404, "", 1);
  // A 404 with an empty body completes the delete normally, so a delete repeated after the team is
  // gone does not fail.
  EXPECT_TRUE(run(A().teams().deleteTeam("t1")).ok());
  svc().drop("DELETE", "/api/teams/t1", -1);
  // A lost connection also arrives as an ApiException, with the general network text and not
  // couldNotDeleteTryAgain, which the operation gives for a 500.
  EXPECT_EQ(errorText(apiError(run(A().teams().deleteTeam("t1")))), systemL10n()->networkError());
  svc().clearScripts();
}

TEST_F(ApiFixture, CampaignTapIsSentWithoutWaiting) {
  registerDevice();
  svc().delay("POST", "/api/campaign-tap", std::chrono::milliseconds(300), 1);
  A().search().campaignTap("spring");  // returns at once
  // The call hands back nothing to wait for, so the arrival is seen by polling the service's log,
  // with a limit far above the 300 ms of delay.
  EXPECT_TRUE(qvtest::waitUntil([this] { return !logged("POST", "/api/campaign-tap").empty(); }, 5000));
  EXPECT_EQ(logged("POST", "/api/campaign-tap")[0].body, R"({"campaign":"spring"})");
  // A failure goes nowhere.
  svc().forceResponse("POST", "/api/campaign-tap", 500, "", 1);
  A().search().campaignTap("spring");
  // With no task to await, waiting for the client to go idle keeps the failing request inside this
  // test; otherwise it could still be running when the fixture is taken down.
  EXPECT_TRUE(apitest::waitUntilClientIdle());
}
