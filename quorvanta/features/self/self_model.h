#pragma once
// The self space's logic without widgets: the screen's copy of the space with its items shared by
// reference, the sections and their chips, the rows of a section, the keys of rows and reminders.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "api/models/self_space.h"
#include "features/tasks/sort_menu_sheet.h"

class AppLocalizations;

// One to-do, reminder, idea or decision, shared by its row and the actions that change it.
using SelfRef = std::shared_ptr<qv::SelfItem>;

// The screen's copy of the loaded space: the actions change its items in place and remove them.
struct SelfSpaceCopy {
  SelfSpaceCopy() = default;
  explicit SelfSpaceCopy(const qv::SelfSpace& space);
  int processing = 0;                    // notes still being written up
  QHash<QString, QList<SelfRef>> lists;  // "todos", "reminders", "ideas", "decisions"
  QList<qv::SelfTalk> talks;
  QList<SelfRef> list(const QString& kind) const { return lists.value(kind); }
};

// The chip keys, in chip order, and the section kinds in list order ("talks" last).
const QStringList& selfChipKeys();
const QStringList& selfSectionKinds();
// The kind of a chip key ("To-dos" → "todos"); empty for "All".
QString chipKind(const QString& chipKey);
// The label of a chip key; any other key shown as it is.
QString selfSectionLabel(const AppLocalizations& l10n, const QString& chipKey);
// The minutes list the service keeps an item of a section in.
QString selfKindToMinutesList(const QString& kind);
// An item's text: its task for to-dos, its text for the others; "" when absent.
QString selfItemText(const QString& kind, const qv::SelfItem& item);

// The rows of an item section in display order: those matching the query, sorted, pinned first.
QList<SelfRef> selfFiltered(const SelfSpaceCopy& space, const QString& kind, const QString& query, ListSort sort);
// The talks matching the query by title or summary, sorted.
QList<qv::SelfTalk> talksFiltered(const SelfSpaceCopy& space, const QString& query, ListSort sort);
// Whether the space shows its empty state (no talks and nothing being written up).
bool selfShowsEmptyState(const SelfSpaceCopy& space);

// The 30-bit one-at-a-time hash of the text's UTF-16 code units, 0 taken as 1.
quint32 textHash(const QString& text);
// A swipeable row's key: the kind, the meeting id, the index and the text's hash.
QString selfRowKey(const QString& kind, const qv::SelfItem& item);
// The reminder keys of a to-do and of a reminder.
QString selfTodoReminderKey(const qv::SelfItem& item);
QString selfReminderKey(const qv::SelfItem& item);
