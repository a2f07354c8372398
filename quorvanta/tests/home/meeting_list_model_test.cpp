/*
 * Checks how the home list is derived from a MeetingListState: which records are merged, folded or
 * filtered, in what order the rows come, and what text, avatar and accessible name they carry. The
 * usual path is to build entries as JSON, parse them with fromJson, put them in a state and run
 * homeRows through listed(), then look rows up by id or kind. Later tests also load those rows
 * into a MeetingListModel to read them as a view or a screen reader would. Rows are a snapshot of
 * the state, so a test that changes the state has to derive them again. Each test builds its own
 * state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <map>

#include "api/models/processing_progress.h"
#include "l10n/eta_text.h"
#include "features/home/home_cards.h"
#include "features/home/meeting_list_model.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {

// Expected texts are taken from this same English catalogue rather than spelled out, so rewording
// a message does not break the tests.
std::unique_ptr<AppLocalizations> en() { return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}}); }

// A service entry: id, start and any further keys.
QJsonObject meeting(const QString& id, const QString& startedAt, QJsonObject extra = {}) {
  // The id argument overwrites one in extra, while status and started_at are only defaults: a key
  // already in extra wins. That lets a case pass its own status or an unreadable start. An empty
  // startedAt leaves the key out altogether, which gives an entry without a start.
  extra.insert(QStringLiteral("id"), id);
  if (!extra.contains(QStringLiteral("status"))) extra.insert(QStringLiteral("status"), QStringLiteral("ready"));
  if (!startedAt.isEmpty() && !extra.contains(QStringLiteral("started_at")))
    extra.insert(QStringLiteral("started_at"), startedAt);
  return extra;
}

// Local records go through the same fromJson as the service's entries, so both sides of a merge
// have the same shape and differ only in what the test puts in them.
qv::MeetingSummary local(const QString& id, const QString& startedAt, bool purged = false) {
  return qv::MeetingSummary::fromJson(
      QJsonObject{{"id", id}, {"title", "Local " + id}, {"started_at", startedAt}, {"purged", purged}});
}

// The list entries of service maps.
QList<qv::MeetingSummary> summaries(const QList<QJsonObject>& entries) {
  QList<qv::MeetingSummary> out;
  for (const QJsonObject& entry : entries) out << qv::MeetingSummary::fromJson(entry);
  return out;
}

QStringList ids(const QList<ListedMeeting>& entries) {
  QStringList out;
  for (const auto& e : entries) out << e.meeting.id;
  return out;
}

// The meeting and local rows of a state, as "id" or "id×count" for threads, and their kinds.
struct Listed {
  QStringList rows;
  QList<HomeRow> all;
};

// The state goes through homeRows in English with no script or region set, so date texts can be
// compared literally.
Listed listed(const MeetingListState& state) {
  auto t = en();
  const ListDateFormat dates(AppLocale{QStringLiteral("en"), {}, {}});
  Listed out;
  out.all = homeRows(state, *t, dates);
  for (const auto& row : out.all) {
    // The result is null for a row that holds another type, such as a draft or the chips; such a
    // row counts as a thread of one.
    const MeetingRow* meeting = row.as<MeetingRow>();
    const int threadCount = meeting ? meeting->threadCount : 1;
    if (row.kind() == HomeRowKind::Meeting || row.kind() == HomeRowKind::LocalMeeting)
      out.rows << (threadCount > 1 ? QStringLiteral("%1x%2").arg(row.id()).arg(threadCount) : row.id());
  }
  return out;
}

// Gives the first row with this id, or null when no row has it or when that row is not a
// MeetingRow. The pointer points into the list passed in, so the caller has to keep that list in a
// variable for as long as it uses the result.
const MeetingRow* rowFor(const QList<HomeRow>& rows, const QString& id) {
  for (const auto& r : rows)
    if (r.id() == id) return r.as<MeetingRow>();
  return nullptr;
}

}  // namespace

TEST(MeetingListMerge, LocalRecordsJoinReplaceOrHide) {
  // The entries are deliberately out of date order (2, 4, 1 and 3 March), so an untouched service
  // order can be told from a list sorted newest first. The entry d has only created_at.
  const QList<qv::MeetingSummary> service =
      summaries({meeting("b", "2026-03-02T10:00:00Z"), meeting("c", "2026-03-04T10:00:00Z"),
                 meeting("a", "2026-03-01T10:00:00Z"), meeting("d", "", {{"created_at", "2026-03-03T09:00:00Z"}})});
  struct Case {
    const char* name;
    QList<qv::MeetingSummary> locals;
    QStringList order;
    QStringList localIds;
  };
  // In the second case x, at 12:00 on 3 March, lands after c on the 4th and before d, whose
  // created_at is 09:00 on the 3rd. In the last case the only local record is dropped because the
  // service lists c, so nothing is left to merge and the order b, c, a, d stands.
  const Case cases[] = {
      {"no local records: the service's order stands", {}, {"b", "c", "a", "d"}, {}},
      {"one local record re-sorts newest first (created_at when no start)",
       {local("x", "2026-03-03T12:00:00Z")},
       {"c", "x", "d", "b", "a"},
       {"x"}},
      {"a purged record replaces its service row",
       {local("b", "2026-03-02T10:00:00Z", true)},
       {"c", "d", "b", "a"},
       {"b"}},
      {"an unpurged record the service lists is hidden",
       {local("c", "2026-03-04T10:00:00Z")},
       {"b", "c", "a", "d"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two steps belong together: localForList first drops the local records that the service's
    // list makes redundant, then mergeMeetings joins what remains.
    const auto merged = mergeMeetings(service, localForList(service, c.locals));
    EXPECT_EQ(ids(merged), c.order);
    QStringList locals;
    for (const auto& e : merged)
      if (e.local) locals << e.meeting.id;
    EXPECT_EQ(locals, c.localIds);
  }
  // The record itself is never changed.
  const QList<qv::MeetingSummary> records = {local("x", "2026-03-03T12:00:00Z")};
  // The merged list is ignored here; only the input is looked at afterwards, to show that the
  // merge leaves no marker in the raw JSON of the caller's record.
  mergeMeetings(service, records);
  EXPECT_FALSE(records[0].raw.contains("_local"));
}

TEST(MeetingListThreads, FollowUpsFoldIntoTheirNewestMeeting) {
  MeetingListState state;
  state.folders = {qv::Folder::fromJson({{"id", "f1"}, {"name", "Clients"}})};
  // C follows B and B follows A, so the three fold into one row under C, the newest, with a count
  // of 3. X stays on its own because its parent Y is not in the list, and P and Q, which name each
  // other, each keep a row instead of looping or vanishing.
  state.meetings = summaries({
      meeting("C", "2026-03-05T10:00:00Z", {{"parent_id", "B"}, {"folder_id", "f1"}}),
      meeting("X", "2026-03-04T10:00:00Z", {{"parent_id", "Y"}}),  // a parent that is not listed
      meeting("P", "2026-03-04T09:00:00Z", {{"parent_id", "Q"}}),  // a cycle of two
      meeting("Q", "2026-03-04T08:00:00Z", {{"parent_id", "P"}}),
      meeting("B", "2026-03-03T10:00:00Z", {{"parent_id", "A"}}),
      meeting("A", "2026-03-01T10:00:00Z"),
  });
  const Listed all = listed(state);
  EXPECT_EQ(all.rows, (QStringList{"Cx3", "X", "P", "Q"}));
  auto t = en();
  EXPECT_TRUE(rowFor(all.all, "C")->subtitle.contains(t->threadBadge(3)));

  // Only C is filed in f1. The filter applies before the count, so B and A no longer add to the
  // thread: the row drops from a count of 3 to 1 and loses its badge.
  state.filter.folderId = QStringLiteral("f1");
  const Listed filed = listed(state);
  EXPECT_EQ(filed.rows, QStringList{"C"});
  EXPECT_FALSE(rowFor(filed.all, "C")->subtitle.contains(t->threadBadge(3)));
  EXPECT_EQ(rowFor(filed.all, "C")->threadCount, 1);

  // The map leads from a meeting's id to its parent's id.
  QHash<QString, QString> parents{{"P", "Q"}, {"Q", "P"}, {"A", ""}, {"B", "A"}};
  // A member of a cycle is its own root. P and Q therefore get different roots and are not folded
  // together.
  EXPECT_EQ(rootOf(parents, "P"), "P");
  EXPECT_EQ(rootOf(parents, "Q"), "Q");
  EXPECT_EQ(rootOf(parents, "B"), "A");
  // Chains longer than a thread usually is: a line of 40 ending in its root, a cycle of 40 and an
  // entry that joins that cycle part way.
  for (int i = 0; i < 40; ++i) {
    // L0 leads to L1 and so on up to L39, which gets a null parent and so ends the line. The
    // modulo in the next line closes the other chain instead: C39 leads back to C0.
    parents.insert(QStringLiteral("L%1").arg(i), i + 1 < 40 ? QStringLiteral("L%1").arg(i + 1) : QString());
    parents.insert(QStringLiteral("C%1").arg(i), QStringLiteral("C%1").arg((i + 1) % 40));
  }
  // E is not part of the cycle but enters it at C30, so its root is C30, the first cycle member it
  // reaches. C25 still answers with itself, so the root within a cycle depends on where the climb
  // starts.
  parents.insert("E", "C30");
  EXPECT_EQ(rootOf(parents, "L0"), "L39");
  EXPECT_EQ(rootOf(parents, "C0"), "C0");
  EXPECT_EQ(rootOf(parents, "C25"), "C25");
  EXPECT_EQ(rootOf(parents, "E"), "C30");
}

// The chips combine; a list they empty names the chip that empties it.
TEST(MeetingListFilters, ChipsCombineAndSayWhenNothingPasses) {
  auto t = en();
  MeetingListState state;
  state.drafts = {QStringLiteral("/recordings/1700000000000.wav")};
  // Meetings 1 and 2 are in f1, 1 and 3 are starred, and only 2 is shared: a null shared_from, as
  // on 3, counts as not shared. Meeting 4 is alone in f3 and is neither starred nor shared. No
  // entry is in f2.
  state.meetings = summaries({
      meeting("1", "2026-03-05T10:00:00Z", {{"folder_id", "f1"}, {"bookmarked", true}}),
      meeting("2", "2026-03-04T10:00:00Z", {{"folder_id", "f1"}, {"shared_from", "ann"}}),
      meeting("3", "2026-03-03T10:00:00Z", {{"bookmarked", true}, {"shared_from", QJsonValue::Null}}),
      meeting("4", "2026-03-02T10:00:00Z", {{"folder_id", "f3"}}),
  });
  struct Case {
    // The initialisers below give the folder, then the starred chip, then the shared chip.
    ListFilter filter;
    QStringList rows;
    bool drafts;
    std::optional<QString> emptyText;
  };
  // The text names the first chip, in the order folder, starred, shared, that leaves nothing. With
  // f2 the folder is already empty, so its text wins even with both other chips on. With f1 and
  // both chips, the star still leaves meeting 1 and the shared chip then removes it, so the shared
  // text is expected. Drafts depend on the folder alone: a chosen folder hides them, the other two
  // chips do not.
  const Case cases[] = {
      {{}, {"1", "2", "3", "4"}, true, std::nullopt},
      {{QStringLiteral("f1"), false, false}, {"1", "2"}, false, std::nullopt},
      {{std::nullopt, true, false}, {"1", "3"}, true, std::nullopt},
      {{std::nullopt, false, true}, {"2"}, true, std::nullopt},
      {{QStringLiteral("f1"), true, false}, {"1"}, false, std::nullopt},
      {{QStringLiteral("f2"), false, false}, {}, false, t->noMeetingsInFolder()},
      {{QStringLiteral("f2"), true, true}, {}, false, t->noMeetingsInFolder()},
      {{QStringLiteral("f3"), true, false}, {}, false, t->noStarredMeetingsInFolder()},
      {{QStringLiteral("f3"), false, true}, {}, false, t->noSharedMeetingsInFolder()},
      {{QStringLiteral("f1"), true, true}, {}, false, t->noSharedMeetingsInFolder()},
      {{std::nullopt, true, true}, {}, true, t->noSharedMeetings()},
  };
  for (const auto& c : cases) {
    state.filter = c.filter;
    const Listed out = listed(state);
    SCOPED_TRACE(c.rows.join(",").toStdString());
    EXPECT_EQ(out.rows, c.rows);
    const bool drafts =
        std::any_of(out.all.begin(), out.all.end(), [](auto& r) { return r.kind() == HomeRowKind::Draft; });
    EXPECT_EQ(drafts, c.drafts);
    // Stays empty when there is no FilterEmptyRow, so comparing it with nullopt also proves that a
    // list with meetings carries no such text.
    std::optional<QString> text;
    for (const auto& r : out.all)
      if (const FilterEmptyRow* empty = r.as<FilterEmptyRow>()) text = empty->text;
    EXPECT_EQ(text, c.emptyText);
  }
  // Only the shared chip, nothing shared: no meeting rows, the drafts still show, and the text
  // says what is missing.
  state.meetings = summaries({meeting("1", "2026-03-05T10:00:00Z")});
  state.filter = {std::nullopt, false, true};
  const Listed shared = listed(state);
  EXPECT_TRUE(shared.rows.isEmpty());
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(shared.all.size(), 3);  // the chips, the draft and the text
  EXPECT_EQ(shared.all[0].kind(), HomeRowKind::Chips);
  EXPECT_EQ(shared.all[1].kind(), HomeRowKind::Draft);
  EXPECT_EQ(std::get<FilterEmptyRow>(shared.all[2].data).text, t->noSharedMeetings());
}

TEST(MeetingListRows, StatusLinesAvatarsAndTrailingMarks) {
  auto t = en();
  // The load time is the present moment, so an estimate of 600 seconds is expected to read as 600
  // seconds.
  const QDateTime loaded = QDateTime::currentDateTimeUtc();
  struct Case {
    QJsonObject extra;
    std::optional<QDateTime> loadedAt;
    QString subtitle;
  };
  // Being queued outranks the estimate: both queued cases have eta_seconds and neither shows it.
  // An estimate of 10 seconds reads the same as one of 30, and without a load time no estimate is
  // shown. An error shows its own message if it has one. Minutes round up, so 61 seconds give 2. A
  // start that cannot be parsed drops the date and leaves only the minutes.
  const Case cases[] = {
      {{{"status", "processing"}, {"processing_tier", "later"}, {"queued", true}, {"eta_seconds", 600}},
       loaded,
       t->queuedReadyByMorning()},
      {{{"status", "processing"}, {"queued", true}, {"eta_seconds", 600}}, loaded, t->queuedStartsAutomatically()},
      {{{"status", "processing"}, {"eta_seconds", 600}}, loaded, *etaLabel(600)},
      {{{"status", "processing"}, {"eta_seconds", 10}}, loaded, *etaLabel(30)},
      {{{"status", "processing"}, {"eta_seconds", 600}}, std::nullopt, t->transcribingAndWriting()},
      {{{"status", "error"}}, loaded, t->failedTapToRetry()},
      {{{"status", "error"}, {"error", "Audio was silent"}}, loaded, "Audio was silent"},
      {{{"status", "ready"}, {"duration_sec", 61}},
       loaded,
       "\u2068Thu 5 Mar, 2:07 PM\u2069  \u00b7  " + isolate(t->minutesShort(2))},
      {{{"status", "ready"}, {"started_at", "yesterday"}, {"duration_sec", 60}}, loaded, isolate(t->minutesShort(1))},
  };
  for (const auto& c : cases) {
    MeetingListState state;
    state.loadedAt = c.loadedAt;
    // The start has no zone suffix and so is read as local time; the expected 2:07 PM holds in
    // whatever time zone the tests run.
    state.meetings = summaries({meeting("m", "2026-03-05T14:07:00", c.extra)});
    const Listed out = listed(state);
    // Stops before the next line would dereference a null row.
    ASSERT_EQ(out.rows, QStringList{"m"});
    EXPECT_EQ(rowFor(out.all, "m")->subtitle, c.subtitle) << QJsonDocument(c.extra).toJson().toStdString();
  }

  // Star, folder suggestion, filed-in and the avatar follow the selection.
  MeetingListState state;
  state.folders = {qv::Folder::fromJson({{"id", "f1"}, {"name", "Clients"}}),
                   qv::Folder::fromJson({{"id", "f2"}, {"name", "Hiring"}})};
  // With no start and no duration, the subtitle of f holds nothing but the filed-in text and can
  // be compared whole. Meeting s has a suggested folder and a null folder_id, so it gets a
  // question; f was filed automatically and gets a statement. Meeting p has no title, so the
  // processing text stands in for it.
  state.meetings = summaries({
      meeting("s", "", {{"bookmarked", true}, {"folder_suggested", "f2"}, {"folder_id", QJsonValue::Null}}),
      meeting("f", "", {{"folder_auto", true}, {"folder_id", "f1"}}),
      meeting("p", "", {{"status", "processing"}}),
  });
  Listed out = listed(state);
  EXPECT_TRUE(rowFor(out.all, "s")->star);
  EXPECT_EQ(rowFor(out.all, "s")->suggestion, t->fileInFolderQuestion(isolate("Hiring")));
  EXPECT_EQ(rowFor(out.all, "s")->avatar, RowAvatar::Document);
  EXPECT_EQ(rowFor(out.all, "f")->subtitle, isolate(t->filedIn(isolate("Clients"))));
  EXPECT_EQ(rowFor(out.all, "p")->avatar, RowAvatar::Processing);
  EXPECT_EQ(rowFor(out.all, "p")->title, t->processingEllipsis());
  // Selecting a row replaces its avatar and also takes away its star and its folder question.
  state.selected = {QStringLiteral("s")};
  out = listed(state);
  EXPECT_EQ(rowFor(out.all, "s")->avatar, RowAvatar::Selected);
  EXPECT_FALSE(rowFor(out.all, "s")->star);
  EXPECT_FALSE(rowFor(out.all, "s")->suggestion);
}

// A row's date and its counts (minutes, a thread's meetings) are written in one set of digits in
// every interface language: the catalogue's numbers are ASCII digits, and so are the date's (an
// Arabic row read "١ د" beside "1 د" before).
TEST(MeetingListRows, ARowWritesItsNumbersInOneSetOfDigits) {
  for (const char* code : {"en", "ar", "bn", "mr", "hi", "th", "zh"}) {
    SCOPED_TRACE(code);
    const AppLocale locale{QString::fromLatin1(code), {}, {}};
    auto t = lookupAppLocalizations(locale);
    const ListDateFormat dates(locale);
    MeetingListState state;
    state.meetings = summaries({meeting("m", "2026-03-05T14:07:00", {{"duration_sec", 61}})});
    const QList<HomeRow> rows = homeRows(state, *t, dates);
    const MeetingRow* row = rowFor(rows, "m");
    ASSERT_TRUE(row);
    // Makes sure the minutes are in the subtitle, so the digit check below covers them and cannot
    // pass on a text without numbers.
    ASSERT_TRUE(row->subtitle.contains(t->minutesShort(2))) << row->subtitle.toStdString();
    // QChar::isDigit accepts the decimal digits of every script, such as Arabic or Devanagari
    // ones, so the range check inside catches a digit that is not ASCII.
    for (const QChar c : row->subtitle)
      if (c.isDigit()) EXPECT_TRUE(c >= u'0' && c <= u'9') << row->subtitle.toStdString();
    // The format result is optional and the next line dereferences it, hence the stop here.
    ASSERT_TRUE(dates.format(QStringLiteral("2026-03-05T14:07:00")));
    EXPECT_TRUE(dates.format(QStringLiteral("2026-03-05T14:07:00"))->contains(u'5')) << "the day, in those digits";
  }
}

TEST(MeetingListBody, SpinnerErrorEmptyOrRows) {
  MeetingListState state;
  // A fresh state has neither a list nor an error, which means the load is still under way.
  EXPECT_EQ(homeBody(state), HomeBody::Spinner);
  state.loadError = QStringLiteral("offline");
  EXPECT_EQ(homeBody(state), HomeBody::ErrorView);
  // An empty list that has arrived differs from no list at all: loadError is still set, yet the
  // body moves from the error to the empty view.
  state.meetings = summaries({});
  EXPECT_EQ(homeBody(state), HomeBody::Empty) << "a list that arrived hides the error view";
  // One local record is enough for rows, although the service's list is empty; further down a
  // single draft does the same.
  state.localMeetings = {local("x", "2026-03-03T12:00:00Z")};
  EXPECT_EQ(homeBody(state), HomeBody::Rows);
  state.localMeetings.clear();
  state.drafts = {QStringLiteral("/r/1.wav")};
  EXPECT_EQ(homeBody(state), HomeBody::Rows);
}

// The head of the list, top to bottom: sign-in card, tip card, chip row, drafts, meetings.
TEST(MeetingListCards, CardsThenChipsThenDraftsHeadTheList) {
  using K = HomeRowKind;
  const QJsonObject tip{{"id", "t1"}, {"text", "Star what matters"}};
  const qv::Folder folder = qv::Folder::fromJson({{"id", "f1"}, {"name", "Clients"}});
  struct Case {
    const char* what;
    bool meetings, signIn, tipText, folders, draft;
    QString folderFilter;
    QList<K> kinds;
  };
  // The chips need a meeting or a folder to be there. In the last case the folder filter leaves
  // the cards and chips alone but hides the draft, and since the one meeting has no folder, the
  // empty text takes its place.
  const Case cases[] = {
      {"everything", true, true, true, false, true, {}, {K::SignInCard, K::TipCard, K::Chips, K::Draft, K::Meeting}},
      {"a tip without text is not shown", true, true, false, false, false, {}, {K::SignInCard, K::Chips, K::Meeting}},
      {"no cards: the chips come first", true, false, false, false, true, {}, {K::Chips, K::Draft, K::Meeting}},
      {"folders without meetings still show the chips", false, false, true, true, true, {},
       {K::TipCard, K::Chips, K::Draft}},
      {"no meetings, no folders: no chips", false, false, false, false, true, {}, {K::Draft}},
      {"a folder chosen hides the drafts", true, false, true, true, true, "f1", {K::TipCard, K::Chips, K::FilterEmpty}},
  };
  for (const Case& c : cases) {
    MeetingListState state;
    // Without meetings the state still gets an empty list, so it counts as loaded rather than as
    // waiting.
    state.meetings = c.meetings ? summaries({meeting("1", "")}) : QList<qv::MeetingSummary>{};
    state.showSignInNudge = c.signIn;
    state.tip = qv::HomeTip::fromJson(c.tipText ? tip : QJsonObject{{"id", "t2"}, {"text", ""}});
    if (c.folders) state.folders = {folder};
    if (c.draft) state.drafts = {QStringLiteral("/r/1.wav")};
    // The filter is an optional, so an empty name must leave it unset; storing the empty string
    // would count as a chosen folder.
    if (!c.folderFilter.isEmpty()) state.filter.folderId = c.folderFilter;
    QList<K> kinds;
    for (const HomeRow& row : listed(state).all) kinds << row.kind();
    EXPECT_EQ(kinds, c.kinds) << c.what;
  }
}

// A recording that the start's recovery is still saving has a row of its own above the drafts,
// named for a screen reader; it shows before the service's list came, and not in a folder.
TEST(MeetingListRows, ARecordingBeingSavedHasARowOfItsOwn) {
  using K = HomeRowKind;
  auto t = en();
  MeetingListState state;
  // The service's list is left unset on purpose, so the saving row alone has to bring up the rows.
  state.saving = {QStringLiteral("/r/2.wav")};
  EXPECT_EQ(homeBody(state), HomeBody::Rows) << "before the service's list";
  state.meetings = summaries({meeting("1", "")});
  state.drafts = {QStringLiteral("/r/1.wav")};
  QList<K> kinds;
  for (const HomeRow& row : listed(state).all) kinds << row.kind();
  EXPECT_EQ(kinds, (QList<K>{K::Chips, K::Saving, K::Draft, K::Meeting}));
  MeetingListModel model;
  model.setRows(listed(state).all);
  // Row 0 is the chip row, so the recording being saved is at 1, and its path serves as the row's
  // id.
  EXPECT_EQ(model.rowAt(1)->id(), QStringLiteral("/r/2.wav"));
  EXPECT_EQ(std::get<SavingRow>(model.rowAt(1)->data).avatar, RowAvatar::Processing);
  EXPECT_EQ(model.data(model.index(1), Qt::AccessibleTextRole).toString(),
            t->savingRecordingTitle() + ", " + t->savingRecordingSubtitle());
  state.filter.folderId = QStringLiteral("f1");
  for (const HomeRow& row : listed(state).all) EXPECT_NE(row.kind(), K::Saving) << "not in a folder";
}

// A screen reader meets every row of the list by a name that says what it is: the cards and the chip
// row by their texts, and no row without one (the space below the last row is no row).
TEST(MeetingListCards, EveryRowHasANameForAssistiveTechnology) {
  using K = HomeRowKind;
  auto t = en();
  // The four states together cover the cards, chips, drafts, local and service meetings, the empty
  // text of a filter, a failed load and a first run with an empty list.
  MeetingListState full;
  full.meetings = summaries({meeting("1", "2026-03-01T09:00:00Z", {{"title", "Budget review"}})});
  full.showSignInNudge = true;
  full.tip = qv::HomeTip::fromJson({{"id", "t1"}, {"text", "Star what matters"}});
  full.folders = {qv::Folder::fromJson({{"id", "f1"}, {"name", "Clients"}})};
  full.drafts = {QStringLiteral("/r/1.wav")};
  full.localMeetings = {local("L1", "2026-03-02T09:00:00Z")};
  // Copied from the full state before the folder is chosen. Neither meeting is filed in f1, so the
  // filter leaves none.
  MeetingListState emptyFolder = full;
  emptyFolder.filter.folderId = QStringLiteral("f1");
  MeetingListState failed;
  failed.loadError = QStringLiteral("No connection");
  MeetingListState firstRun;
  firstRun.meetings = summaries({});

  // Only these kinds have their exact name checked; the loop asks of the others that the name is
  // not empty.
  const std::map<K, QString> cardNames{
      {K::SignInCard, t->keepMeetingsSafeTitle() + ", " + t->keepMeetingsSafeBody()},
      {K::TipCard, QStringLiteral("Star what matters")},
      {K::Chips, t->folderChipRow()}};
  for (const MeetingListState* state : {&full, &emptyFolder, &failed, &firstRun}) {
    MeetingListModel model;
    model.setRows(listed(*state).all);
    // Without this a state that gives no rows would pass, since the loop would have nothing to
    // check. It also requires that a failed load and an empty list still give at least one row.
    ASSERT_GT(model.rowCount(), 0);
    for (int i = 0; i < model.rowCount(); ++i) {
      const QModelIndex index = model.index(i);
      const K kind = model.rowAt(i)->kind();
      const QString name = model.data(index, Qt::AccessibleTextRole).toString();
      EXPECT_FALSE(name.isEmpty()) << "row " << i << " of kind " << int(kind);
      // A meeting kept only here says so, as its row shows it.
      if (kind == K::LocalMeeting) EXPECT_TRUE(name.endsWith(", " + t->onlyOnThisDevice())) << name.toStdString();
      if (auto card = cardNames.find(kind); card != cardNames.end()) {
        EXPECT_EQ(name, card->second);
        EXPECT_FALSE(model.flags(index) & Qt::ItemIsSelectable);  // their widgets are the stops
        EXPECT_TRUE(model.data(index, Qt::DisplayRole).toString().isEmpty());  // nothing painted over them
      }
    }
  }
  // The local record is a day newer than the service meeting, so the service meeting comes last.
  // The check also shows that no filler row follows it.
  EXPECT_EQ(listed(full).all.last().kind(), K::Meeting);  // the meetings end the list
}

TEST(StableHash, IsFnv1aOfTheUtf8Bytes) {
  // With no bytes to mix in, the hash is FNV-1a's 32-bit starting value. Fixed results matter
  // because the hash has to be the same in each run, which Qt's own qHash does not promise, as its
  // seed normally changes per process.
  EXPECT_EQ(stableHash(QString()), 2166136261u);
  EXPECT_EQ(stableHash(QStringLiteral("a")), 0xe40c292cu);
  EXPECT_EQ(stableHash(QStringLiteral("foobar")), 0xbf9cf968u);
  // The remainder picks one of five colours, here the first, so changing the hash or the order of
  // the colours would change the colour of existing tips.
  EXPECT_EQ(tipColor(QStringLiteral("a")), QColor::fromRgba(0xFF7E9BFF));  // 0xe40c292c % 5 == 0
  EXPECT_EQ(tipColor(QStringLiteral("foobar")), tipColor(QStringLiteral("foobar")));
}
