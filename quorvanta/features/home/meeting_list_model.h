#pragma once
// The home list without widgets: which rows show, in which order, with which texts. The service's
// meetings are merged with the meetings kept only on this computer, sorted when local rows joined,
// filtered by the chips and grouped into threads of follow-up meetings; the rows are then
// described (title, subtitle, avatar) for the painted list.

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

#include "api/models/folder.h"
#include "api/models/home_tip.h"
#include "api/models/meeting.h"
#include "l10n/app_locale.h"
#include "store/unsent_recordings.h"

class AppLocalizations;

// The chips' filters; all of them must hold.
struct ListFilter {
  std::optional<QString> folderId;
  bool starredOnly = false;
  bool sharedOnly = false;
};

// The meetings kept on this computer, as list entries; a record that does not read as one is left out.
QList<qv::MeetingSummary> localSummaries(const QList<QJsonObject>& records);

// The local records to list: purged ones, and those whose id the service does not list.
QList<qv::MeetingSummary> localForList(const QList<qv::MeetingSummary>& meetings,
                                       const QList<qv::MeetingSummary>& localMeetings);

// An entry of the merged list: one of the service's, or a meeting kept on this computer.
struct ListedMeeting {
  qv::MeetingSummary meeting;
  bool local = false;
};

// The service's entries without those that listed local records replace, then each listed local
// record; sorted newest first (started_at, else created_at, as text) only when a local row joined.
QList<ListedMeeting> mergeMeetings(const QList<qv::MeetingSummary>& meetings,
                                   const QList<qv::MeetingSummary>& listedLocals);

// The entries that pass every filter, in their order.
QList<ListedMeeting> filterMeetings(const QList<ListedMeeting>& merged, const ListFilter& filter);
// The words under a list that the filters leave empty, naming the filter that empties it: the
// filters applied one by one (folder, starred, shared), the first after which nothing is left;
// none while something passes or no filter is on.
std::optional<QString> filterEmptyText(const QList<ListedMeeting>& merged, const ListFilter& filter,
                                       const AppLocalizations& t);

// The oldest ancestor of `id` present in `parentOf` (id → parent id, every listed entry has a
// key); a chain that comes back to an id already visited stops there.
QString rootOf(const QHash<QString, QString>& parentOf, const QString& id);

// One visible meeting row: the first filtered entry of its thread and the thread's size among
// the filtered entries.
struct ThreadRow {
  ListedMeeting entry;
  int count = 1;
};
// Threads are looked up in the whole merged list; the rows come from the filtered one.
QList<ThreadRow> threadRows(const QList<ListedMeeting>& merged, const QList<ListedMeeting>& filtered);

// The status line of a processing row, or none: overnight, queued, then the live estimate from the
// time of the load (never under 30 s).
std::optional<QString> rowEta(const qv::MeetingSummary& meeting, const std::optional<QDateTime>& loadedAt,
                              const AppLocalizations& t);

// The line of a draft that waits for the account that made it (`email` empty when not known).
QString waitingForAccountText(const QString& email, const AppLocalizations& t);

// Dates of the list: "EEE d MMM, h:mm a" in local time, in the interface's locale, in ASCII digits as
// the counts beside them.
class ListDateFormat {
 public:
  explicit ListDateFormat(const AppLocale& locale);
  ~ListDateFormat();
  // The date of an ISO-8601 text; none for anything that does not parse.
  std::optional<QString> format(const std::optional<QString>& iso) const;

 private:
  struct Formatter;
  std::unique_ptr<Formatter> _format;
};

// Everything the list reads of the home screen's state.
struct MeetingListState {
  std::optional<QList<qv::MeetingSummary>> meetings;  // none: nothing loaded yet
  std::optional<QDateTime> loadedAt;
  QList<qv::MeetingSummary> localMeetings;
  QStringList drafts;
  // Recordings that the start's recovery is still saving, by main file: not drafts yet.
  QStringList saving;
  // Recordings whose tracks the start's recovery could not mix, by main file, with why.
  QMap<QString, UnfinishedWhy> unfinished;
  QMap<QString, double> draftProgress;   // drafts being uploaded now, with their progress
  QMap<QString, QString> draftRefusals;  // drafts the service refused, with its text
  QMap<QString, QString> draftOwners;    // drafts of another account, with its e-mail (empty: not known)
  QMap<QString, QString> draftTitles;    // the names typed while recording, by draft
  QMap<QString, QString> draftsAsking;   // drafts whose owner record cannot be read, with the e-mail of
                                         // the account a tap would send them to (empty: not known)
  QList<qv::Folder> folders;
  ListFilter filter;
  bool showSignInNudge = false;
  std::optional<qv::HomeTip> tip;
  std::optional<QString> loadError;
  QSet<QString> selected;
};

// What the body shows, by the first case that applies.
enum class HomeBody { ErrorView, Spinner, Empty, Rows };
HomeBody homeBody(const MeetingListState& state);

enum class HomeRowKind {
  SignInCard,
  TipCard,
  Chips,  // the folder chip row, which scrolls with the list
  Draft,
  Saving,  // a recording the start's recovery is still saving: a draft once saved
  Unfinished,  // a recording the start's recovery could not save: kept, tried again at the next start
  Meeting,
  LocalMeeting,
  FilterEmpty,
  ErrorView,   // the whole list when the first load failed
  EmptyState,  // the whole list on a first run
};
enum class RowAvatar { Selected, Processing, Error, Document, Local, Upload, Uploading };

// The rows of each kind, described for painting. Cards and the chip row are widgets placed on their
// rows: their texts name the row for assistive technology.
struct SignInCardRow {
  QString title;
  QString body;
};
struct TipCardRow {
  qv::HomeTip tip;
};
struct ChipsRow {
  QString name;
};
// A recording kept on this computer that has not reached the service.
struct DraftRow {
  QString path;  // its main file
  QString title;
  QString subtitle;  // may be empty
  RowAvatar avatar = RowAvatar::Upload;
  std::optional<double> progress;  // being uploaded: its fraction 0..1
  bool deletable = false;          // refused by the service, of another account, or its owner not known:
                                   // the row offers to delete it
};
struct SavingRow {
  static constexpr RowAvatar avatar = RowAvatar::Processing;
  QString path;  // its main file
  QString title;
  QString subtitle;
};
struct UnfinishedRow {
  static constexpr RowAvatar avatar = RowAvatar::Error;
  QString path;  // its main file
  QString title;
  QString subtitle;  // why
};
// One of the service's meetings, standing for its thread.
struct MeetingRow {
  qv::MeetingSummary meeting;
  int threadCount = 1;
  QString title;
  QString subtitle;  // may be empty
  RowAvatar avatar = RowAvatar::Document;
  bool star = false;
  bool selected = false;
  std::optional<QString> suggestion;  // the folder-suggestion label
};
// A meeting kept only on this computer.
struct LocalMeetingRow {
  static constexpr RowAvatar avatar = RowAvatar::Local;
  qv::MeetingSummary record;
  QString title;
  QString subtitle;  // may be empty
  QString deviceLine;
};
struct FilterEmptyRow {
  QString text;  // the centred text
};
struct ErrorViewRow {
  QString text;  // the centred text
};
struct EmptyStateRow {
  QString title;
  QString body;
  QString importHint;
};

// One row of the list: one of the kinds above, in the order of HomeRowKind.
struct HomeRow {
  using Data = std::variant<SignInCardRow, TipCardRow, ChipsRow, DraftRow, SavingRow, UnfinishedRow, MeetingRow,
                            LocalMeetingRow, FilterEmptyRow, ErrorViewRow, EmptyStateRow>;
  Data data;

  HomeRowKind kind() const { return HomeRowKind(data.index()); }
  // The row's data when it is of that kind, else null.
  template <class Kind>
  const Kind* as() const {
    return std::get_if<Kind>(&data);
  }
  // The meeting's id; a draft's or a recording's main file; empty for the rest.
  QString id() const;
};
static_assert(std::is_same_v<std::variant_alternative_t<int(HomeRowKind::EmptyState), HomeRow::Data>, EmptyStateRow>,
              "the kinds of HomeRow::Data are in the order of HomeRowKind");

// Whether the row's avatar is a turning ring: a meeting being processed, a recording being saved, a
// draft being uploaded.
inline bool turnsRing(const HomeRow& row) {
  if (const MeetingRow* meeting = row.as<MeetingRow>()) return meeting->avatar == RowAvatar::Processing;
  if (const DraftRow* draft = row.as<DraftRow>()) return draft->avatar == RowAvatar::Uploading;
  return row.kind() == HomeRowKind::Saving;
}

// Whether the row offers to delete what it shows (a draft that cannot simply be sent).
inline bool offersDelete(const HomeRow& row) {
  const DraftRow* draft = row.as<DraftRow>();
  return draft && draft->deletable;
}

// The rows of the list in order: cards, drafts, meetings and the empty-filter text; the error view or
// the empty state alone; none for the spinner. (The space kept free for the floating buttons below
// the last row is the view's, not a row.)
// Drafts, and the recordings being saved, are on this computer: they show even when the service's
// list never came, followed by the error view when it failed.
QList<HomeRow> homeRows(const MeetingListState& state, const AppLocalizations& t, const ListDateFormat& dates);

// The name of the loaded folder with this id, or none.
std::optional<QString> folderName(const QList<qv::Folder>& folders, const std::optional<QString>& id);

// The list's model: one item per HomeRow.
class MeetingListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { RowRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;

  // Replaces the rows. `sameShape`: the new rows have the kinds of the old ones, row by row, so
  // the items stay (with their widgets and the scroll position) and only their data changes.
  void setRows(QList<HomeRow> rows, bool sameShape = false);
  const QList<HomeRow>& rows() const;
  const HomeRow* rowAt(int row) const { return row >= 0 && row < _rows.size() ? &_rows[row] : nullptr; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The rows that hold widgets of their own (cards, the chip row) are no stop of their own for the
  // keyboard; assistive technology reads them by their name.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QList<HomeRow> _rows;
};
