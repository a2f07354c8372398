#pragma once
// The self space's logic without widgets: the screen's copy of the space with its items shared by
// reference, the sections and their chips, the rows of a section, the keys of rows and reminders.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "api/models/self_space.h"
#include "features/tasks/sort_menu_sheet.h"

class AppLocalizations;

// One to-do, reminder, idea or decision, shared by its row and the actions that change it.
using SelfRef = std::shared_ptr<qv::SelfItem>;

// A section of the space, in list order (talks last).
enum class SelfKind { Todos, Reminders, Ideas, Decisions, Talks };

// The screen's copy of the loaded space: the actions change its items in place and remove them.
struct SelfSpaceCopy {
  SelfSpaceCopy() = default;
  explicit SelfSpaceCopy(const qv::SelfSpace& space);
  int processing = 0;                    // notes still being written up
  QMap<SelfKind, QList<SelfRef>> lists;  // to-dos, reminders, ideas, decisions
  QList<qv::SelfTalk> talks;
  QList<SelfRef> list(SelfKind kind) const { return lists.value(kind); }
};

// A section chip's value: one section, or none for all of them.
using SelfSection = std::optional<SelfKind>;
// The chips' values in chip order ("All" first), and the sections in list order.
const QList<SelfSection>& selfChips();
const QList<SelfKind>& selfSectionKinds();
// The label of a chip: "All" for none, else the section's name.
QString selfSectionLabel(const AppLocalizations& l10n, SelfSection section);
// The kind's name in row keys ("todos", "reminders", …).
QString selfKindName(SelfKind kind);
// The minutes list the service keeps an item of a section in; "" for talks.
QString selfKindToMinutesList(SelfKind kind);
// An item's text: its task for to-dos, its text for the others; "" when absent.
QString selfItemText(SelfKind kind, const qv::SelfItem& item);

// The rows of an item section in display order: those matching the query, sorted, pinned first.
QList<SelfRef> selfFiltered(const SelfSpaceCopy& space, SelfKind kind, const QString& query, ListSort sort);
// The talks matching the query by title or summary, sorted.
QList<qv::SelfTalk> talksFiltered(const SelfSpaceCopy& space, const QString& query, ListSort sort);
// Whether the space shows its empty state (no talks and nothing being written up).
bool selfShowsEmptyState(const SelfSpaceCopy& space);

// The 30-bit one-at-a-time hash of the text's UTF-16 code units, 0 taken as 1.
quint32 textHash(const QString& text);
// A swipeable row's key: the kind, the meeting id, the index and the text's hash.
QString selfRowKey(SelfKind kind, const qv::SelfItem& item);
// The reminder keys of a to-do and of a reminder.
QString selfTodoReminderKey(const qv::SelfItem& item);
QString selfReminderKey(const qv::SelfItem& item);
