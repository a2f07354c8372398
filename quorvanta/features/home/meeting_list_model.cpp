#include "features/home/meeting_list_model.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include "api/models/processing_progress.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {

const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kLocal = QStringLiteral("_local");

bool isTrue(const QJsonObject& entry, const QString& key) {
  const QJsonValue v = entry.value(key);
  return v.isBool() && v.toBool();
}

bool isAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

QString sortKey(const QJsonObject& entry) {
  for (const char* key : {"started_at", "created_at"}) {
    const QJsonValue v = entry.value(QLatin1String(key));
    if (v.isString()) return v.toString();
  }
  return {};
}

QString textOr(const QJsonObject& entry, const QString& key, const QString& fallback) {
  const QJsonValue v = entry.value(key);
  return v.isString() && !v.toString().isEmpty() ? v.toString() : fallback;
}

std::optional<int> roundedUpMinutes(const QJsonObject& entry) {
  const QJsonValue v = entry.value(QStringLiteral("duration_sec"));
  if (!v.isDouble()) return std::nullopt;
  return int(std::ceil(v.toDouble() / 60));
}

QString joinPieces(const QStringList& pieces) { return joinIsolated(pieces, u"  \u00b7  "); }

HomeRow localRow(const QJsonObject& entry, const AppLocalizations& t, const ListDateFormat& dates) {
  HomeRow row;
  row.kind = HomeRowKind::LocalMeeting;
  row.entry = entry;
  row.id = idText(entry.value(kId));
  row.title = textOr(entry, QStringLiteral("title"), t.meetingFallbackTitle());
  QStringList pieces;
  if (auto date = dates.format(entry.value(QStringLiteral("started_at")))) pieces << *date;
  if (auto minutes = roundedUpMinutes(entry)) pieces << t.minutesShort(*minutes);
  row.subtitle = joinPieces(pieces);
  row.avatar = RowAvatar::Local;
  row.text = t.onlyOnThisDevice();
  return row;
}

HomeRow meetingRow(const ThreadRow& thread, const MeetingListState& state, const AppLocalizations& t,
                   const ListDateFormat& dates) {
  const QJsonObject& entry = thread.entry;
  HomeRow row;
  row.kind = HomeRowKind::Meeting;
  row.entry = entry;
  row.id = idText(entry.value(kId));
  row.threadCount = thread.count;
  row.title = textOr(entry, QStringLiteral("title"), t.processingEllipsis());
  row.selected = state.selected.contains(row.id);
  const QString status = entry.value(kStatus).toString();
  const bool nothingSelected = state.selected.isEmpty();

  if (status == QLatin1String("processing")) {
    row.subtitle = rowEta(entry, state.loadedAt, t).value_or(t.transcribingAndWriting());
  } else if (status == QLatin1String("error")) {
    row.subtitle = textOr(entry, QStringLiteral("error"), t.failedTapToRetry());
  } else {
    QStringList pieces;
    if (auto date = dates.format(entry.value(QStringLiteral("started_at")))) pieces << *date;
    if (auto minutes = roundedUpMinutes(entry)) pieces << t.minutesShort(*minutes);
    if (thread.count > 1) pieces << t.threadBadge(thread.count);
    if (isTrue(entry, QStringLiteral("folder_auto"))) {
      if (auto name = folderName(state.folders, entry.value(QStringLiteral("folder_id"))))
        pieces << t.filedIn(isolate(*name));
    }
    row.subtitle = joinPieces(pieces);
  }

  if (row.selected)
    row.avatar = RowAvatar::Selected;
  else if (status == QLatin1String("processing"))
    row.avatar = RowAvatar::Processing;
  else if (status == QLatin1String("error"))
    row.avatar = RowAvatar::Error;
  else
    row.avatar = RowAvatar::Document;
  row.star = isTrue(entry, QStringLiteral("bookmarked")) && nothingSelected;

  if (nothingSelected && status == QLatin1String("ready") && isAbsent(entry.value(QStringLiteral("folder_id")))) {
    if (auto name = folderName(state.folders, entry.value(QStringLiteral("folder_suggested"))))
      row.suggestion = t.fileInFolderQuestion(isolate(*name));
  }
  return row;
}

}  // namespace

QString idText(const QJsonValue& id) {
  if (id.isString()) return id.toString();
  if (id.isDouble()) {
    const double d = id.toDouble();
    if (std::floor(d) == d && std::abs(d) < 9.0e15) return QString::number(qint64(d));
    return QString::number(d);
  }
  return {};
}

QList<QJsonObject> localForList(const QList<QJsonObject>& meetings, const QList<QJsonObject>& localMeetings) {
  QSet<QString> serviceIds;
  serviceIds.reserve(meetings.size());
  for (const auto& m : meetings) serviceIds.insert(idText(m.value(kId)));
  QList<QJsonObject> listed;
  for (const auto& record : localMeetings) {
    if (isTrue(record, QStringLiteral("purged")) || !serviceIds.contains(idText(record.value(kId)))) listed << record;
  }
  return listed;
}

QList<QJsonObject> mergeMeetings(const QList<QJsonObject>& meetings, const QList<QJsonObject>& listedLocals) {
  QSet<QString> localIds;
  for (const auto& record : listedLocals) localIds.insert(idText(record.value(kId)));
  QList<QJsonObject> merged;
  merged.reserve(meetings.size() + listedLocals.size());
  for (const auto& m : meetings)
    if (!localIds.contains(idText(m.value(kId)))) merged << m;
  for (QJsonObject record : listedLocals) {
    record.insert(kLocal, true);
    merged << record;
  }
  if (!listedLocals.isEmpty()) {
    std::stable_sort(merged.begin(), merged.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return sortKey(a) > sortKey(b); });
  }
  return merged;
}

QList<QJsonObject> filterMeetings(const QList<QJsonObject>& merged, const ListFilter& filter) {
  if (!filter.folderId && !filter.starredOnly && !filter.sharedOnly) return merged;
  QList<QJsonObject> kept;
  for (const auto& entry : merged) {
    if (filter.folderId && idText(entry.value(QStringLiteral("folder_id"))) != *filter.folderId) continue;
    if (filter.starredOnly && !isTrue(entry, QStringLiteral("bookmarked"))) continue;
    if (filter.sharedOnly && isAbsent(entry.value(QStringLiteral("shared_from")))) continue;
    kept << entry;
  }
  return kept;
}

QString rootOf(const QHash<QString, QString>& parentOf, const QString& id) {
  QSet<QString> visited;
  QString current = id;
  while (true) {
    if (visited.contains(current)) return current;
    visited.insert(current);
    const QString parent = parentOf.value(current);
    if (parent.isEmpty() || !parentOf.contains(parent)) return current;
    current = parent;
  }
}

QList<ThreadRow> threadRows(const QList<QJsonObject>& merged, const QList<QJsonObject>& filtered) {
  QHash<QString, QString> parentOf;
  parentOf.reserve(merged.size());
  for (const auto& entry : merged)
    parentOf.insert(idText(entry.value(kId)), idText(entry.value(QStringLiteral("parent_id"))));

  QList<QString> roots;
  roots.reserve(filtered.size());
  QHash<QString, int> counts;
  for (const auto& entry : filtered) {
    roots << rootOf(parentOf, idText(entry.value(kId)));
    ++counts[roots.last()];
  }
  QList<ThreadRow> rows;
  QSet<QString> shown;
  for (qsizetype i = 0; i < filtered.size(); ++i) {
    if (shown.contains(roots[i])) continue;
    shown.insert(roots[i]);
    rows << ThreadRow{filtered[i], counts.value(roots[i], 1)};
  }
  return rows;
}

std::optional<QString> rowEta(const QJsonObject& entry, const std::optional<QDateTime>& loadedAt,
                              const AppLocalizations& t) {
  if (entry.value(QStringLiteral("processing_tier")).toString() == QLatin1String("later"))
    return t.queuedReadyByMorning();
  if (isTrue(entry, QStringLiteral("queued"))) return t.queuedStartsAutomatically();
  const QJsonValue eta = entry.value(QStringLiteral("eta_seconds"));
  if (eta.isDouble() && loadedAt) return etaLabel(liveEtaSec(*loadedAt, eta.toDouble()));
  return std::nullopt;
}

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
    const icu::Locale icuLocale(name.toLatin1().constData());
    auto format = std::make_shared<icu::SimpleDateFormat>(icu::UnicodeString(u"EEE d MMM, h:mm a"), icuLocale, status);
    found = made.insert(name, U_SUCCESS(status) ? format : nullptr);
  }
  if (*found) _format = std::make_unique<Formatter>(Formatter{*found});
}

ListDateFormat::~ListDateFormat() = default;

std::optional<QString> ListDateFormat::format(const QJsonValue& iso) const {
  if (!_format || !iso.isString()) return std::nullopt;
  QDateTime at = QDateTime::fromString(iso.toString(), Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  icu::UnicodeString out;
  _format->format->format(UDate(at.toMSecsSinceEpoch()), out);
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

std::optional<QString> folderName(const QList<Folder>& folders, const QJsonValue& id) {
  if (isAbsent(id)) return std::nullopt;
  const QString wanted = idText(id);
  for (const auto& folder : folders)
    if (folder.id == wanted) return folder.name;
  return std::nullopt;
}

HomeBody homeBody(const MeetingListState& state) {
  if (!state.meetings && !state.drafts.isEmpty()) return HomeBody::Rows;
  if (state.loadError && !state.meetings) return HomeBody::ErrorView;
  if (!state.meetings) return HomeBody::Spinner;
  if (state.meetings->isEmpty() && state.drafts.isEmpty() && localForList({}, state.localMeetings).isEmpty())
    return HomeBody::Empty;
  return HomeBody::Rows;
}

QList<HomeRow> homeRows(const MeetingListState& state, const AppLocalizations& t, const ListDateFormat& dates) {
  switch (homeBody(state)) {
    case HomeBody::Spinner: return {};
    case HomeBody::ErrorView: return {HomeRow{.kind = HomeRowKind::ErrorView, .text = *state.loadError}};
    case HomeBody::Empty:
      return {HomeRow{.kind = HomeRowKind::EmptyState,
                      .title = t.emptyTitle(),
                      .subtitle = t.emptyBody(),
                      .text = t.emptyImportHint()}};
    case HomeBody::Rows: break;
  }
  QList<HomeRow> rows;
  const QList<QJsonObject> meetings = state.meetings.value_or(QList<QJsonObject>{});
  if (state.showSignInNudge)
    rows << HomeRow{
        .kind = HomeRowKind::SignInCard, .title = t.keepMeetingsSafeTitle(), .subtitle = t.keepMeetingsSafeBody()};
  const QString tipText = state.tip ? state.tip->value(QStringLiteral("text")).toString() : QString();
  if (!tipText.isEmpty()) rows << HomeRow{.kind = HomeRowKind::TipCard, .entry = *state.tip, .title = tipText};
  if (!meetings.isEmpty() || !state.folders.isEmpty())
    rows << HomeRow{.kind = HomeRowKind::Chips, .title = t.folderChipRow()};
  if (!state.filter.folderId) {
    for (const QString& path : state.drafts) {
      HomeRow row{.kind = HomeRowKind::Draft, .entry = QJsonObject{{QStringLiteral("path"), path}}, .id = path};
      const auto uploading = state.draftProgress.constFind(path);
      const auto refusal = state.draftRefusals.constFind(path);
      if (uploading == state.draftProgress.constEnd() && refusal != state.draftRefusals.constEnd()) {
        row.title = t.draftNotUploadedTitle();
        row.subtitle = *refusal;  // the service's own words
        row.avatar = RowAvatar::Error;
        row.deletable = true;
      } else if (uploading == state.draftProgress.constEnd()) {
        row.title = t.draftNotUploadedTitle();
        row.subtitle = t.draftNotUploadedSubtitle();
        row.avatar = RowAvatar::Upload;
      } else {
        row.title = t.uploadingPercent(int(std::lround(*uploading * 100)));
        row.avatar = RowAvatar::Uploading;
        row.progress = std::clamp(*uploading, 0.0, 1.0);
      }
      rows << row;
    }
  }
  const QList<QJsonObject> merged = mergeMeetings(meetings, localForList(meetings, state.localMeetings));
  const QList<QJsonObject> filtered = filterMeetings(merged, state.filter);
  for (const ThreadRow& thread : threadRows(merged, filtered)) {
    rows << (isTrue(thread.entry, kLocal) ? localRow(thread.entry, t, dates) : meetingRow(thread, state, t, dates));
  }
  if (filtered.isEmpty() && (state.filter.folderId || state.filter.starredOnly)) {
    rows << HomeRow{.kind = HomeRowKind::FilterEmpty,
                    .text = state.filter.starredOnly ? t.noStarredMeetings() : t.noMeetingsInFolder()};
  }
  if (!state.meetings && state.loadError) rows << HomeRow{.kind = HomeRowKind::ErrorView, .text = *state.loadError};
  return rows;
}

const QList<HomeRow>& MeetingListModel::rows() const { return _rows; }

void MeetingListModel::setRows(QList<HomeRow> rows, bool sameShape) {
  if (sameShape && rows.size() == _rows.size()) {
    _rows = std::move(rows);
    if (!_rows.isEmpty()) emit dataChanged(index(0), index(int(_rows.size()) - 1));
    return;
  }
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

Qt::ItemFlags MeetingListModel::flags(const QModelIndex& index) const {
  const HomeRow* row = rowAt(index.row());
  if (!row) return QAbstractListModel::flags(index);
  switch (row->kind) {
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: return Qt::ItemIsEnabled;
    default: return QAbstractListModel::flags(index);
  }
}

int MeetingListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
  const HomeRow* row = rowAt(index.row());
  if (!row) return {};
  switch (role) {
    case Qt::DisplayRole:
      switch (row->kind) {
        case HomeRowKind::FilterEmpty: return row->text;
        case HomeRowKind::SignInCard:
        case HomeRowKind::TipCard:
        case HomeRowKind::Chips: return {};  // their widgets show their texts
        default: return row->title;
      }
    case Qt::AccessibleTextRole:
      if (row->title.isEmpty()) return row->text;  // the centred texts: no meeting, no match, the error
    {
      QString text = row->subtitle.isEmpty() ? row->title : row->title + QStringLiteral(", ") + row->subtitle;
      if (row->star) text += QStringLiteral(", ") + systemL10n()->chipStarred();  // the ★ mark, read
      return text;
    }
    default: return {};
  }
}
