/*
 * Turns the service's JSON about meetings into typed records. Small readers decide what a missing
 * or odd value becomes, and the fromJson methods are put together from them: Meeting reads Minutes
 * and Segment, and Minutes reads its action items. Odd fields mostly fall back to an unset or
 * empty value; meetingIdText is the function here that throws instead, for ids of a wrong kind.
 * Meeting, Minutes and MeetingSummary also keep the source object as raw, and some later readers
 * go back to it for what the typed fields no longer tell.
 */
#include "api/models/meeting.h"

#include <cmath>

#include "core/json_util.h"

namespace qv {

namespace {

// An empty text counts as given here, so a caller can tell "" from a missing value; nonEmptyText
// treats the two alike.
std::optional<QString> textIfText(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<QString> nonEmptyText(const QJsonValue& value) {
  QString text = value.toString();  // empty unless a text
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Unlike textIfText, this keeps a value of another kind, such as a number, in its text form; only
// a missing key and null give none.
std::optional<QString> textFormIfPresent(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  return jsonText(value);
}

// Digits sent as a text, such as "12", are not converted and give none. A real 0 stays distinct
// from a missing number.
std::optional<double> numberIfNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

bool exactlyTrue(const QJsonValue& value) { return value.isBool() && value.toBool(); }

// Each element gives one text whatever its kind, so positions match the JSON list. A value that is
// no list gives an empty result.
QStringList textForms(const QJsonValue& list) {
  QStringList out;
  for (const QJsonValue& element : list.toArray()) out << jsonText(element);
  return out;
}

// Entries whose value is not a text are dropped, and the QMap orders the rest by key.
QMap<QString, QString> textEntries(const QJsonValue& map) {
  QMap<QString, QString> out;
  const QJsonObject object = map.toObject();
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.value().isString()) out.insert(it.key(), it.value().toString());
  return out;
}

// A missing key reads as Undefined and an explicit null as Null; both count as not given.
bool absent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// A due as the minutes show it: a non-empty text as written, a number as its digits.
std::optional<QString> dueIfGiven(const QJsonValue& value) {
  // Numbers must be caught first, because nonEmptyText would give none for them.
  if (value.isDouble()) return json::numberText(value);
  return nonEmptyText(value);
}

// The id of another meeting, which the service may send as a text or a number.
std::optional<QString> meetingIdIfGiven(const QJsonValue& value) {
  // Never throws for an odd kind, unlike meetingIdText: 42 gives "42", while null, "" and true all
  // give none.
  QString id = idTextOrEmpty(value);
  if (id.isEmpty()) return std::nullopt;
  return id;
}

}  // namespace

// Gives the same text for an id whether it was sent as "42" or as 42, so ids can be compared as
// texts.
QString idTextOrEmpty(const QJsonValue& id) {
  if (id.isString()) return id.toString();
  if (!id.isDouble()) return {};
  const double d = id.toDouble();
  // JSON numbers are doubles here. Below 9.0e15 a whole double is exact and fits a qint64, so it
  // prints in full: 1234567 gives "1234567", where the double overload would give "1.23457e+06".
  // Fractions and larger values take that overload, so 2.5 gives "2.5".
  return std::floor(d) == d && std::abs(d) < 9.0e15 ? QString::number(qint64(d)) : QString::number(d);
}

// A missing or null id reads as the empty text, but a boolean, list or object throws. The kind is
// tested here because idTextOrEmpty would quietly return an empty text for those as well; what
// names the field in the message.
QString meetingIdText(const QJsonValue& id, const QString& what) {
  if (id.isString() || id.isDouble()) return idTextOrEmpty(id);
  if (absent(id)) return {};
  throw JsonTypeError(QStringLiteral("Unexpected answer: %1 should be a text but is %2").arg(what, json::kindName(id)));
}

// The match is exact and case-sensitive. A status this code does not know, or no text at all,
// becomes Unknown instead of an error.
MeetingStatus meetingStatusFromJson(const QJsonValue& json) {
  const QString text = json.toString();  // empty unless a text
  if (text == QLatin1String("processing")) return MeetingStatus::Processing;
  if (text == QLatin1String("ready")) return MeetingStatus::Ready;
  if (text == QLatin1String("error")) return MeetingStatus::Error;
  return MeetingStatus::Unknown;
}

ProcessingTier processingTierFromJson(const QJsonValue& json) {
  return processingTierFromText(json.toString());  // empty unless a text
}

// Takes a plain text, so it also serves callers without a JSON value. Anything but the two exact
// words, the empty text included, is Unknown.
ProcessingTier processingTierFromText(const QString& text) {
  if (text == QLatin1String("now")) return ProcessingTier::Now;
  if (text == QLatin1String("later")) return ProcessingTier::Later;
  return ProcessingTier::Unknown;
}

// An id outside this list gives none, so the caller learns only that the template is not a
// standard one, not which id it was.
std::optional<StandardTemplate> standardTemplateFromId(const QString& id) {
  if (id == QLatin1String("sales_call")) return StandardTemplate::SalesCall;
  if (id == QLatin1String("one_on_one")) return StandardTemplate::OneOnOne;
  if (id == QLatin1String("standup")) return StandardTemplate::Standup;
  if (id == QLatin1String("client_update")) return StandardTemplate::ClientUpdate;
  if (id == QLatin1String("site_visit")) return StandardTemplate::SiteVisit;
  if (id == QLatin1String("interview")) return StandardTemplate::Interview;
  return std::nullopt;
}

namespace {

// "voice note" is spelled with a space, unlike the template ids with their underscores. Any other
// text reads as Other.
MeetingKind meetingKindFromJson(const QJsonValue& json) {
  const QString text = json.toString();  // empty unless a text
  if (text == QLatin1String("call")) return MeetingKind::Call;
  if (text == QLatin1String("voice note")) return MeetingKind::VoiceNote;
  if (text == QLatin1String("interview")) return MeetingKind::Interview;
  return MeetingKind::Other;
}

}  // namespace

// A value that is no object reads as an empty one, so an item still comes out. Owner and due are
// each read twice: an owner sent as 7 leaves owner unset, while ownerText holds its text form.
ActionItem ActionItem::fromJson(const QJsonValue& json) {
  const QJsonObject o = json.toObject();
  ActionItem item;
  item.task = jsonText(o.value(QStringLiteral("task")));
  item.owner = textIfText(o.value(QStringLiteral("owner")));
  item.due = dueIfGiven(o.value(QStringLiteral("due")));
  item.dueDate = textIfText(o.value(QStringLiteral("due_date")));
  item.done = exactlyTrue(o.value(QStringLiteral("done")));
  item.source = textIfText(o.value(QStringLiteral("source")));
  item.ownerText = textFormIfPresent(o.value(QStringLiteral("owner")));
  item.dueText = textFormIfPresent(o.value(QStringLiteral("due")));
  return item;
}

// The text "Unassigned", in exactly this case, stands for nobody, just like an owner that is
// missing or not a text.
bool ActionItem::hasOwner() const { return owner && *owner != QLatin1String("Unassigned"); }

PreviousActionItem PreviousActionItem::fromJson(const QJsonValue& json) {
  const QJsonObject o = json.toObject();
  PreviousActionItem item;
  item.task = jsonText(o.value(QStringLiteral("task")));
  // A missing status reads as "open". A word other than "done" or "dropped" stays readable in
  // statusText while status keeps its default.
  item.statusText = textIfText(o.value(QStringLiteral("status"))).value_or(QStringLiteral("open"));
  if (item.statusText == QLatin1String("done"))
    item.status = PreviousItemStatus::Done;
  else if (item.statusText == QLatin1String("dropped"))
    item.status = PreviousItemStatus::Dropped;
  item.note = textIfText(o.value(QStringLiteral("note")));
  return item;
}

Segment Segment::fromJson(const QJsonValue& json) {
  const QJsonObject o = json.toObject();
  Segment segment;
  segment.speaker = jsonText(o.value(QStringLiteral("speaker")));
  // Left unset when it is no number, so an unknown time is not mistaken for 0, the start of the
  // recording.
  segment.start = numberIfNumber(o.value(QStringLiteral("start")));
  segment.end = numberIfNumber(o.value(QStringLiteral("end")));
  segment.text = jsonText(o.value(QStringLiteral("text")));
  return segment;
}

Minutes Minutes::fromJson(const QJsonValue& json) {
  Minutes minutes;
  // Filled before anything else because o below is a reference to this member, not a copy:
  // replacing raw further down would change what the remaining fields read.
  minutes.raw = json.toObject();
  const QJsonObject& o = minutes.raw;
  minutes.summary = jsonText(o.value(QStringLiteral("summary")));
  minutes.keyPoints = textForms(o.value(QStringLiteral("key_points")));
  minutes.decisions = textForms(o.value(QStringLiteral("decisions")));
  // The second walk keeps only real texts, so positions in the two lists can differ: ["Ship", 3]
  // gives two decisions but one textDecisions entry.
  for (const QJsonValue& decision : o.value(QStringLiteral("decisions")).toArray())
    if (decision.isString()) minutes.textDecisions << decision.toString();
  minutes.followUps = textForms(o.value(QStringLiteral("follow_ups")));
  // Kept as raw JSON, like the language below, so that the reader can still tell a missing value
  // from one of another kind.
  minutes.notes = o.value(QStringLiteral("notes"));
  // An element that is no object still gives an item, so positions in actionItems match those in
  // the JSON list.
  for (const QJsonValue& item : o.value(QStringLiteral("action_items")).toArray())
    minutes.actionItems << ActionItem::fromJson(item);
  for (const QJsonValue& item : o.value(QStringLiteral("previous_action_items")).toArray())
    minutes.previousActionItems << PreviousActionItem::fromJson(item);
  minutes.kind = meetingKindFromJson(o.value(QStringLiteral("kind")));
  minutes.language = o.value(QStringLiteral("language"));
  return minutes;
}

// Returns the object with its non-text entries too, which speakerNames leaves out.
QJsonObject Meeting::speakerNamesAsSent() const { return raw.value(QStringLiteral("speaker_names")).toObject(); }

StoredActionItem StoredActionItem::fromJson(const QJsonValue& json) {
  const QJsonObject o = json.toObject();
  StoredActionItem item;
  // An item may be a bare text: "Call back" turns into an empty object without "task", so the
  // whole value becomes the task. The test is for the key, not its value, so {"task": null} takes
  // the first branch.
  item.task = o.contains(QStringLiteral("task")) ? jsonText(o.value(QStringLiteral("task"))) : jsonText(json);
  item.owner = jsonText(o.value(QStringLiteral("owner")));
  item.due = jsonText(o.value(QStringLiteral("due")));
  return item;
}

// Goes back to raw because minutes.summary has already been through jsonText and no longer shows
// whether the service sent a text.
std::optional<QString> summaryIfText(const Minutes& minutes) {
  return textIfText(minutes.raw.value(QStringLiteral("summary")));
}

// Reads the items from raw, so changes made only to minutes.actionItems do not show up here.
QList<StoredActionItem> storedActionItems(const Minutes& minutes) {
  QList<StoredActionItem> items;
  for (const QJsonValue& item : minutes.raw.value(QStringLiteral("action_items")).toArray())
    items << StoredActionItem::fromJson(item);
  return items;
}

Meeting Meeting::fromJson(const QJsonObject& json) {
  Meeting m;
  m.raw = json;
  // The one field here that can fail the whole meeting through its kind; a missing id only gives
  // an empty text.
  m.id = meetingIdText(json.value(QStringLiteral("id")), QStringLiteral("Meeting \"id\""));
  m.status = meetingStatusFromJson(json.value(QStringLiteral("status")));
  m.title = textIfText(json.value(QStringLiteral("title")));
  m.startedAt = textIfText(json.value(QStringLiteral("started_at"))).value_or(QString());
  m.durationSec = numberIfNumber(json.value(QStringLiteral("duration_sec")));
  m.hasAudio = exactlyTrue(json.value(QStringLiteral("has_audio")));
  m.bookmarked = exactlyTrue(json.value(QStringLiteral("bookmarked")));
  // A "template" that is no text becomes "", matches no standard id and leaves the field unset.
  m.standardTemplate = standardTemplateFromId(json.value(QStringLiteral("template")).toString());
  m.templateAuto = exactlyTrue(json.value(QStringLiteral("template_auto")));
  m.processingTier = processingTierFromJson(json.value(QStringLiteral("processing_tier")));
  m.processingStartedAt = textIfText(json.value(QStringLiteral("processing_started_at"))).value_or(QString());
  m.etaSeconds = numberIfNumber(json.value(QStringLiteral("eta_seconds")));
  // Marks that are no numbers are skipped, so a position in this list need not match the one in
  // the answer.
  for (const QJsonValue& mark : json.value(QStringLiteral("marks")).toArray())
    if (mark.isDouble()) m.marks << mark.toDouble();
  m.speakerNames = textEntries(json.value(QStringLiteral("speaker_names")));
  m.voiceSuggestions = textEntries(json.value(QStringLiteral("voice_suggestions")));
  for (const QJsonValue& label : json.value(QStringLiteral("auto_labels")).toArray())
    if (label.isString()) m.autoLabels << label.toString();
  // Read leniently on purpose of the helper: a parent id of an odd kind means no parent instead of
  // a failed load.
  m.parentId = meetingIdIfGiven(json.value(QStringLiteral("parent_id")));
  // The test keeps "no minutes yet" apart from empty minutes: Minutes::fromJson would turn a null
  // into a record with nothing in it.
  if (const QJsonValue summary = json.value(QStringLiteral("summary_json")); summary.isObject())
    m.minutes = Minutes::fromJson(summary);
  // toObject gives an empty object when the transcript is missing or null, so the chain ends in an
  // empty list of segments without further checks.
  const QJsonValue segments =
      json.value(QStringLiteral("transcript_json")).toObject().value(QStringLiteral("segments"));
  for (const QJsonValue& segment : segments.toArray()) m.segments << Segment::fromJson(segment);
  return m;
}

MeetingTranslation MeetingTranslation::fromJson(const QJsonObject& json) {
  MeetingTranslation t;
  // Minutes are made in any case here, even from a missing "summary_json"; Meeting leaves them
  // unset then.
  t.minutes = Minutes::fromJson(json.value(QStringLiteral("summary_json")));
  // An element of another kind still takes its place, so the texts after it do not shift.
  t.segmentTexts = textForms(json.value(QStringLiteral("segment_texts")));
  return t;
}

TalkShare TalkShare::fromJson(const QJsonObject& json) {
  TalkShare t;
  t.speaker = jsonText(json.value(QStringLiteral("speaker")));
  // A missing share reads as 0 and cannot be told from a real 0, unlike the optional numbers
  // elsewhere.
  t.share = numberIfNumber(json.value(QStringLiteral("share"))).value_or(0);
  t.seconds = numberIfNumber(json.value(QStringLiteral("seconds"))).value_or(0);
  return t;
}

MeetingAnswer MeetingAnswer::fromJson(const QJsonObject& json) {
  MeetingAnswer a;
  a.answer = textIfText(json.value(QStringLiteral("answer")));
  // Numbers arrive as doubles and the cast drops a fraction: 3.0 gives 3 and 2.9 gives 2. A
  // citation sent as the text "3" is skipped.
  for (const QJsonValue& c : json.value(QStringLiteral("citations")).toArray())
    if (c.isDouble()) a.citations << static_cast<int>(c.toDouble());
  return a;
}

FollowupDraft FollowupDraft::fromJson(const QJsonObject& json) {
  FollowupDraft d;
  // An unset subject differs from an empty one, whereas the body folds both into an empty text.
  d.subject = textIfText(json.value(QStringLiteral("subject")));
  d.body = textIfText(json.value(QStringLiteral("body"))).value_or(QString());
  return d;
}

ShareLink ShareLink::fromJson(const QJsonObject& json) {
  ShareLink l;
  l.url = textIfText(json.value(QStringLiteral("url"))).value_or(QString());
  // Passed on as raw JSON, so its kind is for the reader to check.
  l.expiresAt = json.value(QStringLiteral("expires_at"));
  return l;
}

SharePreview SharePreview::fromJson(const QJsonObject& json) {
  SharePreview p;
  p.title = textIfText(json.value(QStringLiteral("title"))).value_or(QString());
  p.durationSec = numberIfNumber(json.value(QStringLiteral("duration_sec")));
  return p;
}

SearchHit SearchHit::fromJson(const QJsonObject& json) {
  SearchHit h;
  h.id = textIfText(json.value(QStringLiteral("id"))).value_or(QString());
  h.title = textIfText(json.value(QStringLiteral("title")));
  h.startedAt = textIfText(json.value(QStringLiteral("started_at"))).value_or(QString());
  h.where = json.value(QStringLiteral("where"));
  h.speaker = textIfText(json.value(QStringLiteral("speaker"))).value_or(QString());
  h.snippet = textIfText(json.value(QStringLiteral("snippet"))).value_or(QString());
  return h;
}

// The list answer and the home screen's cache hold a thousand entries and more: each entry is
// walked once, its keys matched as they come, instead of one lookup per field. The ids are read
// after the walk, in the order that decides which type error an entry with several odd ids names.
MeetingSummary MeetingSummary::fromJson(const QJsonObject& json) {
  MeetingSummary m;
  m.raw = json;
  // Undefined stands for a key the walk has not met. The three values are only collected in the
  // loop, since reading them there would let the key order choose the error.
  QJsonValue id(QJsonValue::Undefined), folder(QJsonValue::Undefined), suggested(QJsonValue::Undefined);
  for (auto it = json.constBegin(), end = json.constEnd(); it != end; ++it) {
    const QString key = it.key();
    const QJsonValue value = it.value();
    if (key == QLatin1String("id"))
      id = value;
    else if (key == QLatin1String("status"))
      m.status = meetingStatusFromJson(value);
    else if (key == QLatin1String("title"))
      m.title = nonEmptyText(value);
    else if (key == QLatin1String("started_at")) {
      m.startedAt = textIfText(value);
      // Tells "no start sent" from "a start that is no text": a number leaves startedAt unset but
      // makes this true.
      m.startedAtGiven = !absent(value);
    } else if (key == QLatin1String("created_at"))
      m.createdAt = textIfText(value);
    else if (key == QLatin1String("duration_sec"))
      m.durationSec = numberIfNumber(value);
    else if (key == QLatin1String("folder_id"))
      folder = value;
    else if (key == QLatin1String("folder_auto"))
      m.folderAuto = exactlyTrue(value);
    else if (key == QLatin1String("folder_suggested"))
      suggested = value;
    else if (key == QLatin1String("bookmarked"))
      m.bookmarked = exactlyTrue(value);
    else if (key == QLatin1String("shared_from"))
      m.sharedFrom = !absent(value);
    else if (key == QLatin1String("parent_id"))
      m.parentId = meetingIdIfGiven(value);
    else if (key == QLatin1String("error"))
      m.error = nonEmptyText(value);
    else if (key == QLatin1String("processing_tier"))
      m.processingTier = processingTierFromJson(value);
    else if (key == QLatin1String("queued"))
      m.queued = exactlyTrue(value);
    else if (key == QLatin1String("eta_seconds"))
      m.etaSeconds = numberIfNumber(value);
    else if (key == QLatin1String("purged"))
      m.purged = exactlyTrue(value);
  }
  // If all three ids are booleans, the error names "id", as it is read first; a missing one gives
  // an empty text.
  m.id = meetingIdText(id, QStringLiteral("MeetingSummary \"id\""));
  // Without this test a null folder would be stored as an empty id, since meetingIdText returns ""
  // for it, and the meeting would seem to have a folder. The suggestion below needs the same test.
  if (!absent(folder)) m.folderId = meetingIdText(folder, QStringLiteral("MeetingSummary \"folder_id\""));
  if (!absent(suggested))
    m.folderSuggested = meetingIdText(suggested, QStringLiteral("MeetingSummary \"folder_suggested\""));
  return m;
}

}  // namespace qv
