#pragma once
// The meeting records the service answers: a meeting in full (`Meeting`) with its minutes,
// transcript segments and action items, and one entry of the meeting list (`MeetingSummary`).
//
// The readers are lenient as the screens always were: a missing or odd value reads as its
// default (an empty text, no number, false). A field whose kind makes the record unusable (an
// id that is a map, a list or a flag) raises JsonTypeError naming the record and the field.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// Where the service is with a meeting, read from its "status". Anything else it sends, and no
// status at all (a meeting kept only on this computer), is `Unknown`; the text as sent stays in
// the record's `raw`.
enum class MeetingStatus {
  Unknown,
  Processing,  // "processing": transcribing and writing the minutes
  Ready,       // "ready"
  Error,       // "error"
};

// The status a "status" value names.
MeetingStatus meetingStatusFromJson(const QJsonValue& json);

// When the service processes a meeting, read from its "processing_tier". Anything else, and no
// tier at all, is `Unknown`.
enum class ProcessingTier {
  Unknown,
  Now,    // "now"
  Later,  // "later": queued for the night
};

// The tier a "processing_tier" value, or a tier's text as stored, names.
ProcessingTier processingTierFromJson(const QJsonValue& json);
ProcessingTier processingTierFromText(const QString& text);

// The built-in templates whose names the app shows, read from a meeting's "template". A template
// of the user's own (or any other id) is none of them.
enum class StandardTemplate { SalesCall, OneOnOne, Standup, ClientUpdate, SiteVisit, Interview };

// The built-in template an id names; none for any other id.
std::optional<StandardTemplate> standardTemplateFromId(const QString& id);

// What kind of meeting the minutes say it was ("kind"); anything else, and no kind, is `Other`.
enum class MeetingKind {
  Other,
  Call,       // "call"
  VoiceNote,  // "voice note"
  Interview,  // "interview"
};

// One action item of the minutes. Its position in the minutes' list is its index for the
// service's task operations.
struct ActionItem {
  QString task;                   // text form of "task"; empty when absent
  std::optional<QString> owner;   // a speaker label or a name; none unless a text ("Unassigned" kept as sent)
  std::optional<QString> due;     // free text as written, a number as its digits; none otherwise or when empty
  std::optional<QString> dueDate;  // "due_date": the day set for it ("yyyy-MM-dd" as sent); none unless a text
  bool done = false;              // true only when exactly true
  std::optional<QString> source;  // the transcript words the item was drawn from; none unless a text
  // The owner and the due in their text forms whatever their kind, as lists of a team show them;
  // none when absent or null.
  std::optional<QString> ownerText;
  std::optional<QString> dueText;

  // An element that is not a map reads as an empty item.
  static ActionItem fromJson(const QJsonValue& json);
  bool operator==(const ActionItem&) const = default;
  // Whether the item names an owner: a text other than "Unassigned".
  bool hasOwner() const;
};

// Where an item of the previous meeting stands now, read from its "status": "done", "dropped",
// and anything else (no status too) open.
enum class PreviousItemStatus { Open, Done, Dropped };

// An item of the previous meeting, with the state it is in now.
struct PreviousActionItem {
  QString task;                 // text form of "task"
  PreviousItemStatus status = PreviousItemStatus::Open;
  QString statusText;           // the "status" as sent, which the minutes show: "open" when absent
  std::optional<QString> note;  // none unless a text

  static PreviousActionItem fromJson(const QJsonValue& json);
  bool operator==(const PreviousActionItem&) const = default;
};

// One segment of the transcript, in spoken order; its position is its index for edits,
// citations and translations.
struct Segment {
  QString speaker;              // text form of the speaker label
  std::optional<double> start;  // seconds from the start of the recording; none unless a number
  std::optional<double> end;    // none unless a number (the segment then ends where it starts)
  QString text;                 // text form of what was said

  // An element that is not a map reads as an empty segment.
  static Segment fromJson(const QJsonValue& json);
  bool operator==(const Segment&) const = default;
  // The end, or the start when the segment has none.
  std::optional<double> endOrStart() const { return end ? end : start; }
};

// The minutes of a meeting ("summary_json"), or of its translation.
struct Minutes {
  QString summary;        // text form of "summary"
  QStringList keyPoints;  // text forms of the elements; empty unless a list
  QStringList decisions;
  QStringList textDecisions;  // the decisions that are texts, as written (the others left out)
  QStringList followUps;
  QJsonValue notes;  // notes by theme, free-form: read only through parseNotes
  QList<ActionItem> actionItems;
  QList<PreviousActionItem> previousActionItems;
  MeetingKind kind = MeetingKind::Other;
  QJsonValue language;  // the language the minutes are in, as sent (usually an English language name)
  // The whole object: the editor, the exports and the shared texts choose sections by their keys
  // and the editor sends the unchanged parts back.
  QJsonObject raw;

  // A value that is not a map reads as empty minutes.
  static Minutes fromJson(const QJsonValue& json);
  bool operator==(const Minutes&) const = default;
  bool isEmpty() const { return raw.isEmpty(); }
};

// One meeting as the service returns it in full.
struct Meeting {
  QString id;
  MeetingStatus status = MeetingStatus::Unknown;
  std::optional<QString> title;       // none unless a text
  QString startedAt;                  // ISO-8601 text as sent; empty unless a text
  std::optional<double> durationSec;  // none unless a number
  bool hasAudio = false;              // true only when exactly true
  bool bookmarked = false;            // true only when exactly true
  std::optional<StandardTemplate> standardTemplate;  // "template" when it names a built-in one
  bool templateAuto = false;
  ProcessingTier processingTier = ProcessingTier::Unknown;
  QString processingStartedAt;  // ISO-8601 text; empty unless a text
  std::optional<double> etaSeconds;
  QList<double> marks;                      // marked moments in seconds; non-numbers left out
  QMap<QString, QString> speakerNames;      // label -> display name (entries that are texts), by label
  QMap<QString, QString> voiceSuggestions;  // label -> proposed name (entries that are texts)
  QStringList autoLabels;
  std::optional<QString> parentId;  // a text or a number's digits; none when empty or of another kind
  std::optional<Minutes> minutes;   // none unless "summary_json" is a map
  QList<Segment> segments;          // "transcript_json"."segments"; empty without a transcript
  // The answer as sent: a meeting is kept whole as a local record on this computer, and the
  // screen's own copy changes a few keys (bookmarked, has_audio, speaker names) in place.
  QJsonObject raw;

  static Meeting fromJson(const QJsonObject& json);
  bool operator==(const Meeting&) const = default;
  // The display name of a speaker label: its "speaker_names" entry, else the label itself.
  QString speakerName(const QString& label) const { return speakerNames.value(label, label); }
  // "speaker_names" as sent, every entry kept (the shared texts are written from it).
  QJsonObject speakerNamesAsSent() const;
};

// An action item as the view of a meeting kept on this computer shows it: a bare text element is
// the task, and the owner and due are their stored values' text forms (empty when absent).
struct StoredActionItem {
  QString task;
  QString owner;
  QString due;

  static StoredActionItem fromJson(const QJsonValue& json);
  bool operator==(const StoredActionItem&) const = default;
};

// The summary of `minutes` when it was sent as a text; none otherwise.
std::optional<QString> summaryIfText(const Minutes& minutes);
// Every element of the minutes' "action_items", in order, as StoredActionItem reads it.
QList<StoredActionItem> storedActionItems(const Minutes& minutes);

// A meeting's minutes and segment texts in another language.
struct MeetingTranslation {
  Minutes minutes;           // "summary_json" in the target language
  QStringList segmentTexts;  // the text of each segment by index (text forms)

  static MeetingTranslation fromJson(const QJsonObject& json);
  bool operator==(const MeetingTranslation&) const = default;
};

// Who spoke how much in a meeting (the meeting's insights).
struct TalkShare {
  QString speaker;     // text form of the speaker label
  double share = 0;    // fraction of the talking time, 0 unless a number
  double seconds = 0;  // 0 unless a number

  static TalkShare fromJson(const QJsonObject& json);
  bool operator==(const TalkShare&) const = default;
};

// One entry of the meeting list ("meetings" of the meeting list answer), or a meeting kept on
// this computer listed beside them.
struct MeetingSummary {
  QString id;                        // a number is read as its digits
  MeetingStatus status = MeetingStatus::Unknown;  // local rows have none
  std::optional<QString> title;      // none unless a non-empty text
  std::optional<QString> startedAt;  // ISO-8601 text; none unless a text
  bool startedAtGiven = false;       // "started_at" is there and not null, whatever its kind
  std::optional<QString> createdAt;  // ISO-8601 text; none unless a text
  std::optional<double> durationSec;
  std::optional<QString> folderId;  // none when absent or null; the id's text form otherwise
  bool folderAuto = false;
  std::optional<QString> folderSuggested;  // none when absent or null
  bool bookmarked = false;
  bool sharedFrom = false;          // shared by another user (present and not null)
  std::optional<QString> parentId;  // a text or a number's digits; none when empty or of another kind
  std::optional<QString> error;     // none unless a non-empty text
  ProcessingTier processingTier = ProcessingTier::Unknown;
  bool queued = false;
  std::optional<double> etaSeconds;
  bool purged = false;  // a local record whose service copy was deleted
  // The entry as sent: the home screen caches its list as JSON, byte for byte.
  QJsonObject raw;

  static MeetingSummary fromJson(const QJsonObject& json);
  bool operator==(const MeetingSummary&) const = default;
  // The sort key: the start, else the creation time, else empty.
  QString sortKey() const { return startedAt ? *startedAt : createdAt.value_or(QString()); }
};

// The service's answer to a question about one meeting.
struct MeetingAnswer {
  std::optional<QString> answer;  // none unless a text
  QList<int> citations;           // the cited segments' indexes, as sent (non-numbers left out)

  static MeetingAnswer fromJson(const QJsonObject& json);
  bool operator==(const MeetingAnswer&) const = default;
};

// A follow-up e-mail drafted from a meeting.
struct FollowupDraft {
  std::optional<QString> subject;  // none unless a text
  QString body;                    // empty unless a text

  static FollowupDraft fromJson(const QJsonObject& json);
  bool operator==(const FollowupDraft&) const = default;
};

// A share link made for a meeting.
struct ShareLink {
  QString url;           // empty unless a text
  QJsonValue expiresAt;  // as sent: an ISO-8601 instant, or null for a link that never expires

  static ShareLink fromJson(const QJsonObject& json);
  bool operator==(const ShareLink&) const = default;
};

// What a received share link shows before the meeting is added.
struct SharePreview {
  QString title;  // empty unless a text
  std::optional<double> durationSec;

  static SharePreview fromJson(const QJsonObject& json);
  bool operator==(const SharePreview&) const = default;
};

// One hit of a search across meetings.
struct SearchHit {
  QString id;                    // the meeting's id; empty unless a text
  std::optional<QString> title;  // none unless a text
  QString startedAt;             // ISO-8601 text; empty unless a text
  QJsonValue where;              // "transcript", a section name, or absent
  QString speaker;               // who said it, for a transcript hit; empty unless a text
  QString snippet;               // empty unless a text

  static SearchHit fromJson(const QJsonObject& json);
  bool operator==(const SearchHit&) const = default;
};

// The text form of an id: a text as it is, a whole number as its digits; JsonTypeError naming
// `what` for a map, a list or a flag. Empty when absent or null.
QString meetingIdText(const QJsonValue& id, const QString& what);
// The same text form where an id of another kind is no error: empty for anything but a text or a
// number (the folders and the home tips read their ids so).
QString idTextOrEmpty(const QJsonValue& id);

}  // namespace qv
