/*
 * Builds the self space page once and afterwards redraws it from a single state object. A load
 * swaps in a fresh copy of the service's items; `refresh()` turns that copy, the search text, the
 * section, the sort and the completed switch into rows, and refills the maps from row key to item
 * or note. Row signals carry just the row, so every action first finds its item through those
 * maps. Pin, done and delete change the shared item or list before the service answers, then undo
 * the change or load again. Meetings with a delete under way are locked until the reload has
 * ended.
 */
#include "features/self/self_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/recording/recording_screen.h"
#include "features/routes.h"
#include "features/self/related_ideas.h"
#include "features/self/self_prompt_sheet.h"
#include "features/self/self_widget_sheet.h"
#include "features/tasks/reminder_sheet.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/on_view.h"
#include "ui/row_list_view.h"
#include "ui/text_direction.h"

namespace m = ui::metrics;

namespace {

// A small pill (notes still being written up): its ends, above and below its content.
constexpr QMargins kPillMargins{8, 4, 8, 4};

// In milliseconds. The timer repeats on its own and does not wait for the load it last started.
constexpr int kPollMs = 6000;
// The ids of a row's two actions: `_row` puts them on the row, and `_connectList` compares the id
// that comes back with them.
const QString kToggle = QStringLiteral("toggle");
const QString kRemind = QStringLiteral("remind");

// The choices of an item's action sheet.
enum class ItemAction { Pin, Related, Remind, Edit, Delete };

// Throws for an item without a valid index: the action fails as any other failure of it does.
int indexOf(const qv::SelfItem& item) { return requireIndex(item.idx, QStringLiteral("self item")); }

// The service's calls for one item. The index is read inside them, so that an item without a
// valid one fails as the call would.
QCoro::Task<> sendPin(Api& api, SelfKind kind, SelfRef item, bool on) {
  // `on` is passed by itself and not read from the item, so the call sends the value its caller
  // decided on even if the item changes later.
  co_await api.self().setSelfPin(item->meetingId, selfKindToMinutesList(kind), indexOf(*item),
                                 selfItemText(kind, *item), on);
}

// Saves an item's new text, or deletes the item when there is none.
QCoro::Task<> sendItem(Api& api, SelfKind kind, SelfRef item, std::optional<QString> text) {
  // No text means delete: `std::nullopt` gives `remove` = true, while "Buy milk" gives false and
  // goes as the new text. An empty string still counts as a text, so `_editItem` turns one away
  // before it gets here.
  const bool remove = !text;
  co_await api.minutes().updateMinutesItem(item->meetingId, selfKindToMinutesList(kind), indexOf(*item),
                                           std::move(text), remove);
}

// Takes no kind, unlike the two calls above: the done flag goes through the tasks call, and only
// to-dos have a check box here.
QCoro::Task<> sendDone(Api& api, SelfRef item, bool done) {
  co_await api.tasks().setTaskDone(item->meetingId, indexOf(*item), done);
}

// The label has no parent yet; the layout it is added to gives it one. The icon is made and
// rendered at the same `size`, so it is not scaled.
QLabel* iconLabel(ui::Icon icon, const QColor& color, int size = 24) {
  auto* label = new QLabel;
  label->setPixmap(ui::icon(icon, color, size).pixmap(size, size));
  return label;
}

}  // namespace

// The order matters towards the end: every widget that `refresh()` touches must exist before the
// first call to it, and `_onView` must exist before `_load()` starts, since a good load goes on to
// `_managePoll()`, which asks it whether the page can be seen.
SelfScreen::SelfScreen(QWidget* parent) : Page(parent) {
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, texts->selfTitle(), backButtonTooltip(*texts), m::readingColumn);
  _bar = frame.bar;
  setFirstFocus(_bar->leading());  // named, and there before the space loads
  _body = frame.body;
  // Shared by the status page, the empty space and the list. It loads as `byUser`, so that a
  // failure over items already shown gets a message; the screen's own loads stay quiet there.
  const Reload reload = [this]() -> QCoro::Task<> { co_await _load(LoadAsked::byUser); };
  _addBarActions(*texts);

  // Before the first payload: a ring, or the failure text that a pull retries.
  _status = ui::label(QString(), ui::TextStyle::BodyLarge);
  // Added first, so it is page 0 of the stack, and the content below is page 1. `refresh()` picks
  // them by these numbers: keep the order.
  _body->addWidget(ui::scrolledRefreshArea(ui::statusPage(_status), reload));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::sides(m::pagePadding, m::pageTop, m::none));
  column->setSpacing(m::itemGap);
  _search = new ui::TextField;
  _search->setLeadingIcon(ui::Icon::Search);
  _search->setPlaceholder(texts->searchSelfHint());
  _search->lineEdit()->setPlaceholderText(texts->searchSelfHint());
  _search->setAccessibleName(texts->searchSelfHint());
  _search->lineEdit()->setAccessibleName(texts->searchSelfHint());  // the edit is what the reader reaches
  // Searching filters the items already loaded and asks the service for nothing. Blanks at the
  // ends are dropped, so "  milk " looks for "milk" and blanks alone count as no search.
  connect(_search, &ui::TextField::textEdited, this, [this](const QString& text) {
    _state.query = text.trimmed();
    refresh();
  });
  column->addWidget(_search);
  _chips = new ui::ChipRow<SelfSection>(ui::ChipRowBase::Mode::Choice, /*scrolling=*/true);
  for (const SelfSection& section : selfChips()) _chips->addChip(selfSectionLabel(*texts, section), section);
  _chips->onChosen(this, [this](const SelfSection& section) {
    _state.section = section;
    refresh();
  });
  column->addWidget(_chips);

  _buildListBody(*texts, reload);
  column->addWidget(_listBody, 1);
  _body->addWidget(content);

  _fab = new ui::Button(texts->talkToSelf(), ui::Button::Variant::Fab);
  _fab->setIcon(ui::Icon::Mic);
  _fab->setAccent(true);
  connect(_fab, &QAbstractButton::clicked, this, [this] { spawn(_record()); });
  ui::addFabRow(frame.outer, _fab);

  // Called when the page comes into view or leaves it, so that the poll timer starts and stops
  // with it.
  _onView = new ui::OnView(this, [this] { _managePoll(); });
  // Nothing is loaded yet, so this shows the status page until the load below answers.
  refresh();
  spawn(_load());
  // Each new page renews the daily prompt from the stored preferences. The task is handed the
  // notification service and nothing of the page.
  spawn(reassertDailyPrompt(*AppContext::of(this).notifications));
}

void SelfScreen::_addBarActions(const AppLocalizations& texts) {
  // The bar's actions are made once: a rebuild never closes an open menu or drops focus.
  connect(_bar->addAction(ui::Icon::Add, texts.addWidget()), &QAbstractButton::clicked, this,
          [this] { spawn(showSelfWidgetSheet(this)); });
  // The button is also handed on as the anchor of the sort menu it opens.
  auto* sortButton = _bar->addAction(ui::Icon::ExpandMore, texts.sortTooltip());
  connect(sortButton, &QAbstractButton::clicked, this, [this, sortButton] { spawn(_pickSort(sortButton)); });
  connect(_bar->addAction(ui::Icon::Calendar, texts.dailyReminderTitle()), &QAbstractButton::clicked, this,
          [this] { spawn(openSelfPromptSheet(this)); });
  // Kept in a member, unlike the other actions, because its icon and its text change with the
  // state in `refresh()`.
  _completedAction = _bar->addAction(ui::Icon::CheckCircle, texts.showCompleted());
  connect(_completedAction, &QAbstractButton::clicked, this, [this] {
    _state.showCompleted = !_state.showCompleted;
    refresh();
  });
}

// Stacks the writing-up pill, the empty space and the list in one column. The last two both take
// the free height, which works because `refresh()` shows one and hides the other.
void SelfScreen::_buildListBody(const AppLocalizations& texts, const Reload& reload) {
  _listBody = new QWidget;
  auto* listColumn = new QVBoxLayout(_listBody);
  listColumn->setContentsMargins(m::noMargins);
  listColumn->setSpacing(m::none);
  // The notes still being written up.
  _processing = new QWidget;
  auto* processingRow = new QHBoxLayout(_processing);
  processingRow->setContentsMargins(kPillMargins);
  auto* ring = new ui::ProgressRing;
  ring->setDiameter(16);
  processingRow->addWidget(ring);
  _processingText = ui::label(QString(), ui::TextStyle::BodyMedium);
  processingRow->addWidget(_processingText, 1);
  listColumn->addWidget(_processing);
  // The empty space: an icon and a line.
  _empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(_empty);
  emptyColumn->addSpacing(m::emptyGap);
  emptyColumn->addWidget(iconLabel(ui::Icon::SelfImprovement, ui::Theme::scheme().accent(), 72), 0, Qt::AlignHCenter);
  auto* emptyText = ui::label(texts.selfEmptyBody(), ui::TextStyle::BodyLarge);
  emptyText->setWordWrap(true);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText);
  emptyColumn->addStretch();
  // A pull or F5 loads the space again, as over the list.
  listColumn->addWidget(ui::scrolledRefreshArea(_empty, reload), 1);
  _list = new ui::RowListView;
  _list->setAccessibleName(texts.selfTitle());
  _connectList();
  auto* area = new ui::RefreshArea(_list);
  area->setOnRefresh(reload);
  listColumn->addWidget(area, 1);
}

// A row whose key is in neither map, such as a header or the footer, does nothing when activated.
// An item's row opens the note it came from, a talk's row opens the talk itself.
void SelfScreen::_connectList() {
  connect(_list, &ui::RowListView::rowActivated, this, [this](const ui::ListRow& row) {
    if (const auto found = _itemOf(row)) spawn(_openNote(found->second->meetingId));
    if (const auto talk = _talks.constFind(row.key); talk != _talks.constEnd()) spawn(_openNote(*talk));
  });
  connect(_list, &ui::RowListView::actionTriggered, this, [this](const ui::ListRow& row, const QString& id) {
    const auto found = _itemOf(row);
    if (!found) return;
    // These are references into `found`, which ends with this lambda. The tasks take the item by
    // value, so they keep it through later refreshes that clear `_items`.
    const auto& [kind, item] = *found;
    if (id == kToggle) spawn(_toggleTodo(item));
    if (id == kRemind) spawn(_remindItem(kind, item));
  });
  // The menu opens from a long press, a right click or the menu key; Delete removes the item at once.
  connect(_list, &ui::RowListView::menuRequested, this, [this](const ui::ListRow& row) {
    if (const auto found = _itemOf(row)) spawn(_itemMenu(found->first, found->second));
  });
  connect(_list, &ui::RowListView::deleteRequested, this, [this](const ui::ListRow& row) {
    if (const auto found = _itemOf(row)) spawn(_deleteItem(found->first, found->second));
  });
}

// The lock is on the whole meeting, not on one item, because calls name an item by its position.
// With positions 0, 1 and 2, deleting 1 may move 2 to 1, and a call still sending 2 would miss its
// item.
bool SelfScreen::_actionable(const SelfRef& item) const { return !_state.settling.contains(item->meetingId); }

// Redraws everything from `_state` and asks the service for nothing, so any change of state can be
// followed by a call to it.
void SelfScreen::refresh() {
  const auto texts = l10n(this);
  _completedAction->setIcon(_state.showCompleted ? ui::Icon::Close : ui::Icon::CheckCircle);
  const QString completedText = _state.showCompleted ? texts->hideCompleted() : texts->showCompleted();
  _completedAction->setToolTip(completedText);
  _completedAction->setAccessibleName(completedText);
  ui::RefreshArea::containing(_status)->offerRetry(_state.loadError ? texts->retryAction() : QString(), _status);

  // Until a first good load there is just the status page, with the failure text if there is one.
  // Once there is data, a failed load no longer brings this page back.
  if (!_state.selfData) {
    _body->setCurrentIndex(0);
    ui::showStatus(_status, _state.loadError);
    return;
  }
  _body->setCurrentIndex(1);
  _chips->setSelectedValue(_state.section);
  _processing->setVisible(_state.selfData->processing > 0);
  _processingText->setText(_state.selfData->processing == 1 ? texts->oneNoteWritingUp()
                                                            : texts->nNotesWritingUp(_state.selfData->processing));
  // Judged on the whole space, without the search or the section: a search that finds nothing
  // leaves the list up, with a line saying so.
  const bool empty = selfShowsEmptyState(*_state.selfData);
  // The refresh areas around the two are shown and hidden, not the widgets inside them, so the
  // hidden one gives up its share of the height.
  ui::RefreshArea::containing(_empty)->setVisible(empty);
  _list->parentWidget()->setVisible(!empty);
  QList<ui::ListRow> rows;
  // Refilled together with the rows, so that a key found on a row leads to the item that row was
  // made from.
  _items.clear();
  _talks.clear();
  if (!empty) {
    // Read once, so that all due labels of one redraw are measured against the same moment.
    const QDateTime now = _state.clock();
    bool anyRow = false;
    for (const SelfKind kind : selfSectionKinds()) {
      const bool talks = kind == SelfKind::Talks;
      const QList<SelfRef> items =
          talks ? QList<SelfRef>() : selfFiltered(*_state.selfData, kind, _state.query, _state.sort);
      const QList<qv::SelfTalk> notes =
          talks ? talksFiltered(*_state.selfData, _state.query, _state.sort) : QList<qv::SelfTalk>();
      const bool none = items.isEmpty() && notes.isEmpty();
      // Counted before the section is looked at: the "nothing matches" line below means that no
      // kind has a match, not merely the chosen one.
      anyRow = anyRow || !none;
      if (none || (_state.section && *_state.section != kind)) continue;
      ui::ListRow header;
      header.kind = ui::ListRow::Kind::Header;
      header.title = selfSectionLabel(*texts, kind).toUpper();
      header.subtitleColor = ui::ColorRole::Outline;
      rows << header;
      for (const SelfRef& item : items) {
        // Completed to-dos are left out here, after the filter, so they still count as matches
        // above.
        if (kind == SelfKind::Todos && item->done && !_state.showCompleted) continue;
        rows << _row(kind, item, now);
        _items.insert(rows.last().key, {kind, item});
      }
      for (const qv::SelfTalk& talk : notes) {
        rows << _talkRow(talk);
        _talks.insert(rows.last().key, talk.id);
      }
    }
    if (!_state.query.isEmpty() && !anyRow) {
      ui::ListRow none;
      none.kind = ui::ListRow::Kind::Note;
      none.title = texts->nothingMatchesQuery(isolate(_state.query));
      rows << none;
    }
    ui::ListRow footer;
    footer.kind = ui::ListRow::Kind::Note;
    footer.title = texts->selfPrivateFooter();
    rows << footer;
  }
  _list->rows()->setRows(std::move(rows));
}

// Returns the cached label, worked out again when the day, a due field or the done flag differs. A
// new entry has a null day, which equals no real date, so it is always filled. The reference
// points into `_texts` and may break when another item is added: use it before the next call, as
// `_row` does.
const SelfScreen::RowTexts& SelfScreen::_rowTexts(SelfKind kind, const SelfRef& item, const QDateTime& now) {
  RowTexts& texts = _texts[item.get()];
  if (texts.day == now.date() && texts.due == item->due && texts.dueDate == item->dueDate && texts.done == item->done)
    return texts;
  texts = RowTexts{now.date(), item->due, item->dueDate, item->done, {}, false};
  if (kind == SelfKind::Todos) {
    const DueInfo info = taskDue(item->dueDate, item->due, item->done, now);
    texts.subtitle = info.label.value_or(QString());
    texts.overdue = info.overdue;
  }
  return texts;
}

// Talks are no `SelfItem`, so their rows have no check box and no actions, and go in `_talks` and
// not in `_items`.
ui::ListRow SelfScreen::_talkRow(const qv::SelfTalk& talk) {
  ui::ListRow row;
  row.titleLines = 3;
  row.key = QStringLiteral("talk:") + talk.id;
  row.title = talk.title.value_or(l10n(this)->selfNoteFallback());
  row.leading = ui::ListRow::Leading::FilledDisc;
  row.icon = ui::Icon::Mic;
  QStringList parts;
  // A start that is missing or cannot be parsed is left out, so the subtitle is made of two parts,
  // one or none.
  if (const auto at = talk.startedAt ? parseInstant(*talk.startedAt) : std::nullopt)
    parts << formatDatePattern(QStringLiteral("EEE d MMM, h:mm a"), at->toLocalTime(), l10n(this)->localeName);
  if (!talk.summary.isEmpty()) parts << talk.summary;
  row.subtitle = joinIsolated(parts, u" — ");
  row.subtitleColor = ui::ColorRole::OnSurfaceVariant;
  return row;
}

ui::ListRow SelfScreen::_row(SelfKind kind, const SelfRef& item, const QDateTime& now) {
  const auto texts = l10n(this);
  const bool todo = kind == SelfKind::Todos;
  ui::ListRow row;
  // While the item's meeting is locked the row is drawn disabled; the actions that change an item
  // check the same rule themselves.
  row.enabled = _actionable(item);
  row.pinned = item->pinned;
  row.titleLines = 3;
  row.key = selfRowKey(kind, *item);
  row.title = selfItemText(kind, *item);
  if (todo) {
    row.leading = ui::ListRow::Leading::Check;
    row.checked = item->done;
    row.checkAction = kToggle;
    row.struck = row.checked;
  } else {
    row.leading = ui::ListRow::Leading::Icon;
    row.icon = kind == SelfKind::Reminders ? ui::Icon::Bookmark
               : kind == SelfKind::Ideas   ? ui::Icon::Star
                                           : ui::Icon::CheckCircle;
  }
  if (todo || kind == SelfKind::Reminders) row.actions << ui::RowAction{ui::Icon::Bookmark, texts->remindMe(), kRemind};
  // Only to-dos have a due label; for the other kinds the cached subtitle is empty.
  const RowTexts& subtitle = _rowTexts(kind, item, now);
  row.subtitle = subtitle.subtitle;
  row.subtitleColor = todo && subtitle.overdue ? ui::ColorRole::Error : ui::ColorRole::OnSurfaceVariant;
  return row;
}

// Returns a copy, so the caller's item does not depend on the map staying as it is.
std::optional<std::pair<SelfKind, SelfRef>> SelfScreen::_itemOf(const ui::ListRow& row) const {
  const auto found = _items.constFind(row.key);
  if (found == _items.constEnd()) return std::nullopt;
  return *found;
}

Api& SelfScreen::_api() const { return *AppContext::of(this).api; }

// Replaces all items with the service's answer. A failure keeps the old ones and is stored in
// `loadError`, which the next good load clears.
BoundTask<> SelfScreen::_load(LoadAsked asked) {
  const auto answer = co_await attempt(_api().self().getSelf());
  if (!answer) {
    const auto texts = l10n(this);
    _state.loadError = texts->selfCouldNotLoadPull();
    refresh();
    // The items stay as they were; a reload the user asked for says that it failed.
    if (_state.selfData && asked == LoadAsked::byUser) ui::showMessage(this, texts->couldNotLoadSelf());
    co_return;
  }
  // Every item is a new object from here on: an action still running holds one of the old ones.
  // The label cache is keyed by address, and a new item could get the address of a freed one, so
  // it must be emptied before `refresh()` reads it.
  _state.selfData = SelfSpaceCopy(*answer);
  _texts.clear();  // its items are new
  _state.loadError.reset();
  refresh();
  // The count may have changed: from 2 to 0 ends the poll, from 0 to 1 starts it.
  _managePoll();
}

// Makes the timer fit the present state, and can be called at any time. `selfData` is tested
// first, so a call before the first load never gets as far as `_onView`.
void SelfScreen::_managePoll() {
  // Only while notes are being written up and someone can see the list.
  if (!_state.selfData || _state.selfData->processing < 1 || !_onView->isOnView()) {
    // Harmless when there is no timer; otherwise the `QPointer` turns null by itself, so the next
    // call can make a new one.
    delete _pollTimer;
    return;
  }
  // A running timer is left alone: restarting it on every load would put off its next tick.
  if (_pollTimer) return;
  _pollTimer = new QTimer(this);
  _pollTimer->setObjectName(QStringLiteral("selfPoll"));
  _pollTimer->setInterval(kPollMs);
  connect(_pollTimer, &QTimer::timeout, this, [this] { spawn(_load()); });
  _pollTimer->start();
}

// The id is taken by value because the row and the map it came from may be gone by the time the
// note closes. The space is loaded again afterwards, as the note may have been changed there.
BoundTask<> SelfScreen::_openNote(QString meetingId) {
  QPointer<QWidget> from = QApplication::focusWidget();  // the keyboard comes back to it
  if (Navigator* navigator = Navigator::of(this)) co_await Routes::of(this).openMeeting(navigator, meetingId, {});
  if (from) from->setFocus(Qt::OtherFocusReason);
  co_await _load();
}

// Offers what suits the kind: an idea gets Pin, Related, Edit and Delete, a to-do Pin, Remind,
// Edit and Delete. The item may become locked while the sheet is open, so Pin, Edit and Delete
// check again for themselves.
BoundTask<> SelfScreen::_itemMenu(SelfKind kind, SelfRef item) {
  if (!_actionable(item)) co_return;
  const auto texts = l10n(this);
  const bool pinned = item->pinned;
  using Action = ui::SheetAction<ItemAction>;
  QList<Action> actions{{ui::Icon::Pin, pinned ? texts->unpin() : texts->pinToTop(), {}, ItemAction::Pin}};
  if (kind == SelfKind::Ideas) actions << Action{ui::Icon::Star, texts->relatedIdeas(), {}, ItemAction::Related};
  // The row's remind button, for the keyboard (a painted button takes no focus).
  if (kind == SelfKind::Todos || kind == SelfKind::Reminders)
    actions << Action{ui::Icon::Bookmark, texts->remindMe(), {}, ItemAction::Remind};
  actions << Action{ui::Icon::Edit, texts->editTitle(), {}, ItemAction::Edit};
  actions << Action{ui::Icon::Delete, texts->delete_(), {}, ItemAction::Delete, ui::ActionTone::Destructive};
  // The sheet is about this item: a reader hears its text.
  const std::optional<ItemAction> chosen =
      co_await ui::pickAction(this, actions, ui::ActionSheetTop::named(selfItemText(kind, *item)));
  if (!chosen) co_return;
  switch (*chosen) {
    case ItemAction::Pin: co_await _togglePin(kind, item); break;
    case ItemAction::Related: co_await _showRelated(item); break;
    case ItemAction::Remind: co_await _remindItem(kind, item); break;
    case ItemAction::Edit: co_await _editItem(kind, item); break;
    case ItemAction::Delete: co_await _deleteItem(kind, item); break;
  }
}

// Shows the new state at once. For an unpinned item `on` is true; if the call fails, the flag goes
// back to `!on`, false. After a success the reload replaces this guess with what the service
// holds.
BoundTask<> SelfScreen::_togglePin(SelfKind kind, SelfRef item) {
  if (!_actionable(item)) co_return;
  const bool on = !item->pinned;
  item->pinned = on;
  refresh();
  if (!co_await attempt(sendPin(_api(), kind, item, on))) {
    item->pinned = !on;
    refresh();
    ui::showMessage(this, l10n(this)->couldNotPin());
    co_return;
  }
  co_await _load();
}

// Unlike a pin, nothing changes on the screen until the service has answered: the reload brings
// the new text, or the old one after a failure.
BoundTask<> SelfScreen::_editItem(SelfKind kind, SelfRef item) {
  if (!_actionable(item)) co_return;
  const auto texts = l10n(this);
  const QString text = selfItemText(kind, *item);
  auto* dialog = new ui::ResultDialog<QString>(this);
  dialog->setTitle(texts->editTitle());
  auto* field = new QPlainTextEdit(text);
  field->setAccessibleName(texts->editTitle());
  field->setTabChangesFocus(true);
  ui::followTextDirection(field);
  dialog->setContent(field);
  dialog->addCancelButton(texts->cancel());
  // The field goes with the dialog: its text is read when the dialog closes, never later.
  ui::Button* save = dialog->appendButton(texts->save(), ui::Button::Variant::Filled);
  connect(save, &ui::Button::clicked, dialog, [dialog, field] { dialog->done(field->toPlainText()); });
  dialog->setInitialFocus(field);
  const std::optional<QString> typed = co_await dialog->exec();
  if (!typed) co_return;
  const QString trimmed = typed->trimmed();
  // Clearing the field does not delete the item, and an unchanged text costs no call.
  if (trimmed.isEmpty() || trimmed == text) co_return;
  if (!co_await attempt(sendItem(_api(), kind, item, trimmed))) ui::showMessage(this, texts->couldNotSaveTryAgain());
  co_await _load();
}

// Takes the item off the list and locks its meeting before the redraw, so that the meeting's other
// rows are disabled at once. A failed delete needs no undo: the reload brings the item back.
BoundTask<> SelfScreen::_deleteItem(SelfKind kind, SelfRef item) {
  if (!_state.selfData || !_actionable(item)) co_return;
  const QString meetingId = item->meetingId;
  _state.selfData->lists[kind].removeAll(item);
  _state.settling.insert(meetingId);
  refresh();
  if (!co_await attempt(sendItem(_api(), kind, item, std::nullopt)))
    ui::showMessage(this, l10n(this)->couldNotDeleteTryAgain());
  co_await _load();
  // Unlocked only after the reload, when the positions are fresh. The redraw inside `_load()`
  // still saw the lock, so another is needed to enable the rows.
  _state.settling.remove(meetingId);
  refresh();
}

// Changes the flag first and puts it back if the call fails; a success needs no reload. With
// completed to-dos hidden, a ticked one leaves the list at this first redraw.
BoundTask<> SelfScreen::_toggleTodo(SelfRef item) {
  if (!_actionable(item)) co_return;
  const bool done = !item->done;
  item->done = done;
  refresh();
  if (!co_await attempt(sendDone(_api(), item, done))) {
    item->done = !done;
    refresh();
  }
}

BoundTask<> SelfScreen::_showRelated(SelfRef item) {
  if (!_state.selfData) co_return;
  const auto texts = l10n(this);
  // Copied out of the shared items, so a reload while the sheet is open does not change what it
  // offers.
  QList<qv::SelfItem> ideas;
  for (const SelfRef& idea : _state.selfData->list(SelfKind::Ideas)) ideas << *idea;
  const QList<qv::SelfItem> related = relatedIdeas(ideas, *item);
  QList<ui::SheetAction<QString>> rows;  // the ideas' meetings, none for the line that says there are none
  for (const qv::SelfItem& idea : related)
    rows << ui::SheetAction<QString>{ui::Icon::Star, idea.text.value_or(QString()), {}, idea.meetingId};
  if (rows.isEmpty()) rows << ui::SheetAction<QString>{ui::Icon::Info, texts->nothingRelatedYet(), {}, QString()};
  const auto chosen = co_await ui::pickAction(this, rows, {texts->relatedIdeas()});
  if (!chosen || chosen->isEmpty()) co_return;
  co_await _openNote(*chosen);
}

BoundTask<> SelfScreen::_remindItem(SelfKind kind, SelfRef item) {
  // Just to-dos and reminders are offered this action, so whatever is not a to-do has the key of a
  // reminder.
  const bool todo = kind == SelfKind::Todos;
  const QString key = todo ? selfTodoReminderKey(*item) : selfReminderKey(*item);
  co_await _remindMe(key, selfReminderText(*l10n(this), todo, selfItemText(kind, *item)));
}

// The sheet gets the same clock as the list, so both agree on what the present time is.
BoundTask<> SelfScreen::_remindMe(QString key, NotificationText text) {
  co_await openReminderSheet(this, key, _state.clock, std::move(text));
}

// Loads again only when a note was saved. If the service is still writing it up, that load also
// starts the poll.
BoundTask<> SelfScreen::_record() {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  RecordingScreenOptions options;
  options.selfMode = true;
  const RecordingOutcome outcome = co_await Routes::of(this).record(navigator, options);
  if (outcome == RecordingOutcome::Saved) spawn(_load());
}

// Sorting rearranges the items already loaded; a menu closed without a choice leaves the order as
// it was.
BoundTask<> SelfScreen::_pickSort(QWidget* anchor) {
  const auto chosen = co_await openSortMenu(anchor, _state.sort);
  if (!chosen) co_return;
  _state.sort = *chosen;
  refresh();
}

QCoro::Task<> openSelfScreen(Navigator* navigator) { co_await navigator->push(new SelfScreen); }
