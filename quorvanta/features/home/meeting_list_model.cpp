/*
 * Turns the state of the home screen into a list of rows and serves them to the view. homeRows
 * first asks homeBody whether a spinner, an error, the empty text or rows are due. For rows, the
 * service's meetings are merged with the local ones, then filtered, then folded into threads, and
 * each result becomes a row with its texts ready. The order counts: thread roots and the texts for
 * an empty filter are worked out from the merged list, not from the filtered one. The finished
 * rows go into MeetingListModel through setRows, and its data and flags only read them.
 */
#include "features/home/meeting_list_model.h"

#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include "api/models/processing_progress.h"
#include "core/json_util.h"
#include "l10n/bidi_text.h"
#include "l10n/eta_text.h"
#include "l10n/l10n.h"
#include "ui/accessibility.h"

namespace {

std::optional<int> roundedUpMinutes(const qv::MeetingSummary& meeting) {
  // No duration gives no value, not 0, so the row leaves the minutes out. 120 seconds give 2.
  if (!meeting.durationSec) return std::nullopt;
  return int(std::ceil(*meeting.durationSec / 60));
}

QString joinPieces(const QStringList& pieces) { return joinIsolated(pieces, u"  \u00b7  "); }

HomeRow localRow(const qv::MeetingSummary& record, const AppLocalizations& t, const ListDateFormat& dates) {
  // The fallback serves only where the title is missing. A title that is there but empty stays
  // empty, which accessibleName handles for local rows.
  LocalMeetingRow row{.record = record, .title = record.title.value_or(t.meetingFallbackTitle())};
  QStringList pieces;
  if (auto date = dates.format(record.startedAt)) pieces << *date;
  if (auto minutes = roundedUpMinutes(record)) pieces << t.minutesShort(*minutes);
  row.subtitle = joinPieces(pieces);
  row.deviceLine = t.onlyOnThisDevice();
  return {row};
}

// Builds the row of a service meeting. The status picks the second line and the avatar; the
// selection then overrides the avatar and hides the star and the folder suggestion.
HomeRow meetingRow(const ThreadRow& thread, const MeetingListState& state, const AppLocalizations& t,
                   const ListDateFormat& dates) {
  const qv::MeetingSummary& meeting = thread.entry.meeting;
  MeetingRow row{.meeting = meeting, .threadCount = thread.count};
  row.title = meeting.title.value_or(t.processingEllipsis());
  row.selected = state.selected.contains(meeting.id);
  const qv::MeetingStatus status = meeting.status;
  // Asks about the whole list, not this row: one selected meeting anywhere takes the star and the
  // suggestion off every meeting row.
  const bool nothingSelected = state.selected.isEmpty();

  if (status == qv::MeetingStatus::Processing) {
    row.subtitle = rowEta(meeting, state.loadedAt, t).value_or(t.transcribingAndWriting());
  } else if (status == qv::MeetingStatus::Error) {
    row.subtitle = meeting.error.value_or(t.failedTapToRetry());
  } else {
    // Each piece is added only where its value exists, so a meeting without a start or a duration
    // gets a shorter line with no stray separators.
    QStringList pieces;
    if (auto date = dates.format(meeting.startedAt)) pieces << *date;
    if (auto minutes = roundedUpMinutes(meeting)) pieces << t.minutesShort(*minutes);
    if (thread.count > 1) pieces << t.threadBadge(thread.count);
    // Only a folder chosen automatically is named, and only when it is among the loaded folders.
    if (meeting.folderAuto) {
      if (auto name = folderName(state.folders, meeting.folderId)) pieces << t.filedIn(isolate(*name));
    }
    row.subtitle = joinPieces(pieces);
  }

  // The selection comes first, so a selected meeting that failed shows the selection mark and not
  // the error mark.
  if (row.selected)
    row.avatar = RowAvatar::Selected;
  else if (status == qv::MeetingStatus::Processing)
    row.avatar = RowAvatar::Processing;
  else if (status == qv::MeetingStatus::Error)
    row.avatar = RowAvatar::Error;
  else
    row.avatar = RowAvatar::Document;
  row.star = meeting.bookmarked && nothingSelected;

  // Asked only of a finished meeting that has no folder yet, and only if the suggested folder is
  // among the loaded ones.
  if (nothingSelected && status == qv::MeetingStatus::Ready && !meeting.folderId) {
    if (auto name = folderName(state.folders, meeting.folderSuggested))
      row.suggestion = t.fileInFolderQuestion(isolate(*name));
  }
  return {row};
}

// A draft's row: uploading now, waiting for the account that made it, its owner not known, refused
// by the service, or waiting to be sent.
// Why a recording could not be finished, as its row says.
QString unfinishedWhyText(UnfinishedWhy why, const AppLocalizations& t) {
  switch (why) {
    case UnfinishedWhy::NoRoom: return t.unfinishedNoRoom();
    case UnfinishedWhy::CannotWrite: return t.unfinishedCannotWrite();
    case UnfinishedWhy::Damaged: return t.unfinishedDamaged();
    case UnfinishedWhy::Other: break;
  }
  // Stands after the switch so that a value outside the listed ones gets the general text too.
  return t.unfinishedOther();
}

// The first state that applies wins: uploading, waiting for another account, owner unknown,
// refused, and last waiting to be sent. A draft with both a known owner and a refusal thus shows
// the owner.
HomeRow draftRow(const QString& path, const MeetingListState& state, const AppLocalizations& t) {
  DraftRow row{.path = path};
  if (const auto uploading = state.draftProgress.constFind(path); uploading != state.draftProgress.constEnd()) {
    // A progress of 0.456 reads as 46 percent, while the bar keeps 0.456. The bar's value is held
    // between 0 and 1.
    row.title = t.uploadingPercent(int(std::lround(*uploading * 100)));
    row.avatar = RowAvatar::Uploading;
    row.progress = std::clamp(*uploading, 0.0, 1.0);
    // Returns before the texts and the delete button are set: a draft on its way keeps the
    // defaults for both.
    return {row};
  }
  // The name typed while recording, where there was one.
  row.title = state.draftTitles.value(path, t.draftNotUploadedTitle());
  row.avatar = RowAvatar::Upload;
  row.deletable = true;
  if (const auto owner = state.draftOwners.constFind(path); owner != state.draftOwners.constEnd()) {
    row.subtitle = waitingForAccountText(*owner, t);
  } else if (const auto asking = state.draftsAsking.constFind(path); asking != state.draftsAsking.constEnd()) {
    // An entry with an empty address still means that the owner is unknown; the text then speaks
    // of the account in use instead of naming it.
    row.subtitle = t.draftOwnerUnknown(asking->isEmpty() ? t.accountInUse() : isolate(*asking));
  } else if (const auto refusal = state.draftRefusals.constFind(path); refusal != state.draftRefusals.constEnd()) {
    row.subtitle = *refusal;  // the service's own words
    row.avatar = RowAvatar::Error;
  } else {
    row.subtitle = t.draftNotUploadedSubtitle();
    row.deletable = false;  // waiting to be sent: sent, not deleted, from its row
  }
  return {row};
}

}  // namespace

// Keeps the order of the records but may return fewer, so positions in the two lists need not
// match. Only JsonTypeError is passed over; any other exception reaches the caller.
QList<qv::MeetingSummary> localSummaries(const QList<QJsonObject>& records) {
  QList<qv::MeetingSummary> summaries;
  summaries.reserve(records.size());
  for (const QJsonObject& record : records) {
    try {
      summaries << qv::MeetingSummary::fromJson(record);
    } catch (const JsonTypeError&) {
      // An id of another kind: the record cannot be opened or matched with the service's list.
    }
  }
  return summaries;
}

// Picks the local copies the list shows. A purged one is shown even if the service still lists its
// id; one not purged only if the service does not. With A and B at the service, and A not purged,
// B purged and C kept here, the result is B and C.
QList<qv::MeetingSummary> localForList(const QList<qv::MeetingSummary>& meetings,
                                       const QList<qv::MeetingSummary>& localMeetings) {
  QSet<QString> serviceIds;
  serviceIds.reserve(meetings.size());
  for (const auto& m : meetings) serviceIds.insert(m.id);
  QList<qv::MeetingSummary> listed;
  for (const auto& record : localMeetings) {
    if (record.purged || !serviceIds.contains(record.id)) listed << record;
  }
  return listed;
}

// Expects the result of localForList as its second list, since every meeting in it replaces the
// service's entry of the same id. A and B from the service with B and C from here give A, then the
// local B and C.
QList<ListedMeeting> mergeMeetings(const QList<qv::MeetingSummary>& meetings,
                                   const QList<qv::MeetingSummary>& listedLocals) {
  QSet<QString> localIds;
  for (const auto& record : listedLocals) localIds.insert(record.id);
  QList<ListedMeeting> merged;
  merged.reserve(meetings.size() + listedLocals.size());
  for (const auto& m : meetings)
    if (!localIds.contains(m.id)) merged << ListedMeeting{m, false};
  for (const auto& record : listedLocals) merged << ListedMeeting{record, true};
  // Without local meetings the service's own order is kept as it came. Otherwise the greater sort
  // key comes first, and on equal keys service entries stay ahead of local ones, as they were
  // appended first.
  if (!listedLocals.isEmpty()) {
    std::stable_sort(merged.begin(), merged.end(), [](const ListedMeeting& a, const ListedMeeting& b) {
      return a.meeting.sortKey() > b.meeting.sortKey();
    });
  }
  return merged;
}

// The filters narrow each other: an entry must pass every one that is set. The order of the
// entries is kept, which threadRows relies on to pick the one shown.
QList<ListedMeeting> filterMeetings(const QList<ListedMeeting>& merged, const ListFilter& filter) {
  if (!filter.folderId && !filter.starredOnly && !filter.sharedOnly) return merged;
  QList<ListedMeeting> kept;
  for (const auto& entry : merged) {
    const qv::MeetingSummary& m = entry.meeting;
    if (filter.folderId && m.folderId.value_or(QString()) != *filter.folderId) continue;
    if (filter.starredOnly && !m.bookmarked) continue;
    if (filter.sharedOnly && !m.sharedFrom) continue;
    kept << entry;
  }
  return kept;
}

// Adds the filters one at a time, folder, starred, shared, and names the first that leaves
// nothing. For a folder with three meetings, none starred, the first test finds three and the
// second none, so the text says that the folder has no starred meetings.
std::optional<QString> filterEmptyText(const QList<ListedMeeting>& merged, const ListFilter& filter,
                                       const AppLocalizations& t) {
  ListFilter applied{filter.folderId, false, false};
  if (filter.folderId && filterMeetings(merged, applied).isEmpty()) return t.noMeetingsInFolder();
  applied.starredOnly = filter.starredOnly;
  if (filter.starredOnly && filterMeetings(merged, applied).isEmpty())
    return filter.folderId ? t.noStarredMeetingsInFolder() : t.noStarredMeetings();
  applied.sharedOnly = filter.sharedOnly;
  if (filter.sharedOnly && filterMeetings(merged, applied).isEmpty())
    return filter.folderId ? t.noSharedMeetingsInFolder() : t.noSharedMeetings();
  // No filter is to blame: either none is set or something passes them all.
  return std::nullopt;
}

// Climbs the parent links to the topmost meeting that is in the map. It stops where a meeting has
// no parent or names one that the map does not hold, so a reply whose parent is not listed is its
// own root.
QString rootOf(const QHash<QString, QString>& parentOf, const QString& id) {
  // The ids met so far. A thread is a few meetings long: a short list searched in place serves
  // (the list asks for the root of every entry), and a set takes over for a longer chain.
  constexpr qsizetype kShortChain = 16;
  QVarLengthArray<QString, kShortChain> visited;
  QSet<QString> visitedLong;
  QString current = id;
  while (true) {
    // Ends the climb when the links form a ring: with A under B and B under A, a start at A comes
    // back to A and returns it.
    if (visitedLong.isEmpty() ? visited.contains(current) : visitedLong.contains(current)) return current;
    if (visited.size() < kShortChain) {
      visited.append(current);
    } else {
      // Runs once, at the seventeenth id: the sixteen met so far are copied into the set, which
      // from then on is the one searched and grown.
      if (visitedLong.isEmpty()) visitedLong = QSet<QString>(visited.cbegin(), visited.cend());
      visitedLong.insert(current);
    }
    const auto parent = parentOf.constFind(current);
    if (parent == parentOf.cend() || parent->isEmpty() || !parentOf.contains(*parent)) return current;
    current = *parent;
  }
}

// Gives one row per thread, with the number of its meetings that passed the filter.
QList<ThreadRow> threadRows(const QList<ListedMeeting>& merged, const QList<ListedMeeting>& filtered) {
  QHash<QString, QString> parentOf;
  parentOf.reserve(merged.size());
  // Built from all meetings, so that replies still find their common root when the filter hides
  // it. With a root R not starred and its replies X and Y starred, the starred filter gives one
  // row, X, with a count of 2.
  for (const auto& entry : merged) parentOf.insert(entry.meeting.id, entry.meeting.parentId.value_or(QString()));

  QList<QString> roots;
  roots.reserve(filtered.size());
  QHash<QString, int> counts;
  // The roots are kept by position, so the second loop can use them without climbing again.
  for (const auto& entry : filtered) {
    roots << rootOf(parentOf, entry.meeting.id);
    ++counts[roots.last()];
  }
  QList<ThreadRow> rows;
  QSet<QString> shown;
  for (qsizetype i = 0; i < filtered.size(); ++i) {
    // The first meeting of a thread in the filtered order stands for it, and its place is the
    // thread's place.
    if (shown.contains(roots[i])) continue;
    shown.insert(roots[i]);
    rows << ThreadRow{filtered[i], counts.value(roots[i], 1)};
  }
  return rows;
}

QString waitingForAccountText(const QString& email, const AppLocalizations& t) {
  return email.isEmpty() ? t.draftWaitingForOtherAccount() : t.draftWaitingForAccount(isolate(email));
}

// The first that applies wins: the later tier, then the queue, then an estimate. Nothing is
// returned where none applies, and meetingRow falls back to its general text.
std::optional<QString> rowEta(const qv::MeetingSummary& meeting, const std::optional<QDateTime>& loadedAt,
                              const AppLocalizations& t) {
  if (meeting.processingTier == qv::ProcessingTier::Later) return t.queuedReadyByMorning();
  if (meeting.queued) return t.queuedStartsAutomatically();
  // The estimate needs the time of the load as its starting point; without one no time is shown.
  if (meeting.etaSeconds && loadedAt) return etaLabel(liveEtaSec(*loadedAt, *meeting.etaSeconds));
  return std::nullopt;
}

// Shares the formatter with the cache in the constructor, so several ListDateFormat objects of one
// locale on a thread use the same one.
struct ListDateFormat::Formatter {
  std::shared_ptr<icu::SimpleDateFormat> format;
};

ListDateFormat::ListDateFormat(const AppLocale& locale) {
  // One formatter per locale on each thread, made once: making one costs far more than a list.
  thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> made;
  const QString name = locale.toString();
  auto found = made.find(name);
  if (found == made.end()) {
    UErrorCode status = U_ZERO_ERROR;
    // Written in ASCII digits, as the catalogue writes the counts beside it on the row.
    icu::Locale icuLocale(name.toLatin1().constData());
    // A failure here is carried along in status: ICU calls given a failed status do nothing, so
    // one check after the last call covers both.
    icuLocale.setKeywordValue("numbers", "latn", status);
    auto format = std::make_shared<icu::SimpleDateFormat>(icu::UnicodeString(u"EEE d MMM, h:mm a"), icuLocale, status);
    // A failure is stored as null and so not tried again for this locale on this thread. _format
    // then stays empty and the rows go without a date.
    found = made.insert(name, U_SUCCESS(status) ? format : nullptr);
  }
  if (*found) _format = std::make_unique<Formatter>(Formatter{*found});
}

// Defined here, where Formatter is complete, as deleting it requires.
ListDateFormat::~ListDateFormat() = default;

std::optional<QString> ListDateFormat::format(const std::optional<QString>& iso) const {
  if (!_format || !iso) return std::nullopt;
  // A text without an offset is read as local time. One that cannot be parsed gives no date, and
  // the row drops that piece.
  QDateTime at = QDateTime::fromString(*iso, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  icu::UnicodeString out;
  // UDate counts milliseconds from the epoch, as Qt does, so no conversion of units is needed. The
  // result is printed in ICU's default time zone.
  _format->format->format(UDate(at.toMSecsSinceEpoch()), out);
  // Both sides hold UTF-16. The length is passed because the buffer need not end in a null
  // character; QString makes its own copy.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

// An id that no loaded folder has gives nothing, the same as no id, so callers leave the folder
// out of the row.
std::optional<QString> folderName(const QList<qv::Folder>& folders, const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  for (const auto& folder : folders)
    if (folder.id == *id) return folder.name;
  return std::nullopt;
}

// state.meetings without a value means that no list has been loaded, which differs from a loaded
// list that is empty. Recordings on this computer are shown in either case, even after a failed
// load.
HomeBody homeBody(const MeetingListState& state) {
  const bool onThisComputer = !state.drafts.isEmpty() || !state.saving.isEmpty() || !state.unfinished.isEmpty();
  if (!state.meetings && onThisComputer) return HomeBody::Rows;
  if (state.loadError && !state.meetings) return HomeBody::ErrorView;
  if (!state.meetings) return HomeBody::Spinner;
  // Against an empty service list localForList lets every local meeting through, so a single one
  // is enough to show rows.
  if (state.meetings->isEmpty() && !onThisComputer && localForList({}, state.localMeetings).isEmpty())
    return HomeBody::Empty;
  return HomeBody::Rows;
}

QList<HomeRow> homeRows(const MeetingListState& state, const AppLocalizations& t, const ListDateFormat& dates) {
  switch (homeBody(state)) {
    case HomeBody::Spinner: return {};
    // homeBody returns ErrorView only when loadError is set, so it can be read here without a
    // check.
    case HomeBody::ErrorView: return {HomeRow{ErrorViewRow{*state.loadError}}};
    case HomeBody::Empty:
      return {
          HomeRow{EmptyStateRow{.title = t.emptyTitle(), .body = t.emptyBody(), .importHint = t.emptyImportHint()}}};
    case HomeBody::Rows: break;
  }
  // Rows may be due before any list was loaded, because of recordings on this computer; the
  // service's part is then empty.
  const QList<qv::MeetingSummary> meetings = state.meetings.value_or(QList<qv::MeetingSummary>{});
  const QList<ListedMeeting> merged = mergeMeetings(meetings, localForList(meetings, state.localMeetings));
  const QList<ListedMeeting> filtered = filterMeetings(merged, state.filter);
  const QList<ThreadRow> threads = threadRows(merged, filtered);
  QList<HomeRow> rows;
  rows.reserve(threads.size() + state.drafts.size() + state.saving.size() + 5);  // the rows are large: grown once
  if (state.showSignInNudge)
    rows << HomeRow{SignInCardRow{.title = t.keepMeetingsSafeTitle(), .body = t.keepMeetingsSafeBody()}};
  if (state.tip && !state.tip->text.isEmpty()) rows << HomeRow{TipCardRow{*state.tip}};
  // Local meetings alone do not bring up the chips: it takes a meeting from the service or a
  // folder.
  if (!meetings.isEmpty() || !state.folders.isEmpty()) rows << HomeRow{ChipsRow{t.folderChipRow()}};
  // These recordings are not filed in a folder, so a folder filter hides them. The starred and
  // shared filters leave them in place.
  if (!state.filter.folderId) {
    for (const QString& path : state.saving)
      rows << HomeRow{
          SavingRow{.path = path, .title = t.savingRecordingTitle(), .subtitle = t.savingRecordingSubtitle()}};
    for (auto it = state.unfinished.keyValueEnd(); it != state.unfinished.keyValueBegin();) {  // newest first
      // The iterator starts one past the last entry, so it steps back before it is read.
      --it;
      rows << HomeRow{UnfinishedRow{
          .path = it->first, .title = t.unfinishedRecordingTitle(), .subtitle = unfinishedWhyText(it->second, t)}};
    }
    for (const QString& path : state.drafts) rows << draftRow(path, state, t);
  }
  for (const ThreadRow& thread : threads) {
    rows << (thread.entry.local ? localRow(thread.entry.meeting, t, dates) : meetingRow(thread, state, t, dates));
  }
  // filterEmptyText may still return nothing, when no filter is set and there are simply no
  // meetings; no row is added then.
  if (filtered.isEmpty()) {
    if (const auto text = filterEmptyText(merged, state.filter, t)) rows << HomeRow{FilterEmptyRow{*text}};
  }
  // When the load failed but recordings keep the list on screen, the error goes below them instead
  // of taking the whole view.
  if (!state.meetings && state.loadError) rows << HomeRow{ErrorViewRow{*state.loadError}};
  return rows;
}

// Recordings are known by their path and meetings by their id. Cards, chips and the centred texts
// have none and return an empty string.
QString HomeRow::id() const {
  switch (kind()) {
    case HomeRowKind::Draft: return std::get<DraftRow>(data).path;
    case HomeRowKind::Saving: return std::get<SavingRow>(data).path;
    case HomeRowKind::Unfinished: return std::get<UnfinishedRow>(data).path;
    case HomeRowKind::Meeting: return std::get<MeetingRow>(data).meeting.id;
    case HomeRowKind::LocalMeeting: return std::get<LocalMeetingRow>(data).record.id;
    default: return {};
  }
}

const QList<HomeRow>& MeetingListModel::rows() const { return _rows; }

// With sameShape the caller vouches that each row still stands for the same thing; only the number
// of rows is checked here. An upload going from 45 to 46 percent can thus be repainted in place. A
// reset instead invalidates persistent indexes, which also ends the row descriptions held for
// assistive technology.
void MeetingListModel::setRows(QList<HomeRow> rows, bool sameShape) {
  if (sameShape && rows.size() == _rows.size()) {
    _rows = std::move(rows);
    // An empty list has no first or last index to report, so nothing is sent.
    if (!_rows.isEmpty()) emit dataChanged(index(0), index(int(_rows.size()) - 1));
    return;
  }
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

// Cards and chips are enabled, so that their widgets work, but not selectable. RowAccessible reads
// the same flags to decide what can be focused and pressed.
Qt::ItemFlags MeetingListModel::flags(const QModelIndex& index) const {
  const HomeRow* row = rowAt(index.row());
  if (!row) return QAbstractListModel::flags(index);
  switch (row->kind()) {
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: return Qt::ItemIsEnabled;
    default: return QAbstractListModel::flags(index);
  }
}

// The list is flat: a valid parent is a row, and rows have no children.
int MeetingListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

namespace {

// What a row paints as its text; cards and the chip row show theirs in their widgets.
QVariant displayText(const HomeRow& row) {
  switch (row.kind()) {
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: return {};
    case HomeRowKind::Draft: return std::get<DraftRow>(row.data).title;
    case HomeRowKind::Saving: return std::get<SavingRow>(row.data).title;
    case HomeRowKind::Unfinished: return std::get<UnfinishedRow>(row.data).title;
    case HomeRowKind::Meeting: return std::get<MeetingRow>(row.data).title;
    case HomeRowKind::LocalMeeting: return std::get<LocalMeetingRow>(row.data).title;
    case HomeRowKind::FilterEmpty: return std::get<FilterEmptyRow>(row.data).text;
    case HomeRowKind::ErrorView: return QString();  // the text is its name
    case HomeRowKind::EmptyState: return std::get<EmptyStateRow>(row.data).title;
  }
  // A new row kind needs its case above; without one it ends here and paints no text.
  return {};
}

// The name a row is read by: its title, its second line and what else the row shows.
QString spokenName(const QString& title, const QString& subtitle, const QStringList& more = {}) {
  // Without a title the subtitle and the other parts are dropped as well, so a caller that still
  // has something to say must check the title first.
  if (title.isEmpty()) return ui::spokenText(QString());
  // The title Standup with the subtitle 5 min and the extra part Starred becomes "Standup, 5 min,
  // Starred" before it goes to spokenText.
  QString text = subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle;
  for (const QString& part : more) text += QStringLiteral(", ") + part;
  return ui::spokenText(text);
}

QString accessibleName(const HomeRow& row) {
  switch (row.kind()) {
    case HomeRowKind::SignInCard: {
      const auto& card = std::get<SignInCardRow>(row.data);
      return spokenName(card.title, card.body);
    }
    case HomeRowKind::TipCard: return spokenName(std::get<TipCardRow>(row.data).tip.text, {});
    case HomeRowKind::Chips: return spokenName(std::get<ChipsRow>(row.data).name, {});
    case HomeRowKind::Draft: {
      const auto& draft = std::get<DraftRow>(row.data);
      return spokenName(draft.title, draft.subtitle);
    }
    case HomeRowKind::Saving: {
      const auto& saving = std::get<SavingRow>(row.data);
      return spokenName(saving.title, saving.subtitle);
    }
    case HomeRowKind::Unfinished: {
      const auto& unfinished = std::get<UnfinishedRow>(row.data);
      return spokenName(unfinished.title, unfinished.subtitle);
    }
    case HomeRowKind::Meeting: {
      const auto& meeting = std::get<MeetingRow>(row.data);
      QStringList more;
      // The row keeps the star only as a flag, so its word is fetched here; the other texts were
      // put into the row when it was built.
      if (meeting.star) more << systemL10n()->chipStarred();  // the ★ mark, read
      if (meeting.suggestion) more << *meeting.suggestion;    // "File in …?", read
      return spokenName(meeting.title, meeting.subtitle, more);
    }
    case HomeRowKind::LocalMeeting: {
      const auto& local = std::get<LocalMeetingRow>(row.data);
      // spokenName would drop the device line along with the missing title, so that line is read
      // alone.
      if (local.title.isEmpty()) return ui::spokenText(local.deviceLine);
      return spokenName(local.title, local.subtitle, {local.deviceLine});  // "Only on this device"
    }
    // The centred texts: no match, the error.
    case HomeRowKind::FilterEmpty: return ui::spokenText(std::get<FilterEmptyRow>(row.data).text);
    case HomeRowKind::ErrorView: return ui::spokenText(std::get<ErrorViewRow>(row.data).text);
    case HomeRowKind::EmptyState: {
      const auto& empty = std::get<EmptyStateRow>(row.data);
      return spokenName(empty.title, empty.body);
    }
  }
  return {};
}

}  // namespace

// Other roles, the accessible description among them, are empty: the name already holds the second
// line, so it is not read twice.
QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
  const HomeRow* row = rowAt(index.row());
  if (!row) return {};
  switch (role) {
    case Qt::DisplayRole: return displayText(*row);
    case Qt::AccessibleTextRole: return accessibleName(*row);
    default: return {};
  }
}
