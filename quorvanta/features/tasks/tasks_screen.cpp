#include "features/tasks/tasks_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_call.h"
#include "features/app_context.h"
#include "features/routes.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_reminders.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kEmptyPageTop = 120;  // room above the empty list's message
// A row of chips under a bar: its ends, above and below it.
constexpr QMargins kChipRowMargins{12, 4, 12, 8};

constexpr int kUndoMs = 5000;

// The choices of a task's action sheet.
enum class TaskAction { Transcript, Meeting, Due, Calendar, Undue, Remind, Share, Done };

// Throws for a task without a valid index: the action fails as any other failure of it does.
int idxOf(const TaskRef& task) { return requireIndex(task->idx, QStringLiteral("task")); }

// A centred text some way down a scrollable area that pulls to refresh.
ui::RefreshArea* messageArea(QLabel* text, std::function<QCoro::Task<>()> onRefresh) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(m::sides(m::dialogPadding, kEmptyPageTop, m::dialogPadding));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch();
  return ui::scrolledRefreshArea(inner, std::move(onRefresh));
}

// The service's calls for one task. The index is read inside them, so that a task without a
// valid one fails as the call would.
QCoro::Task<> sendDone(Api& api, TaskRef task, bool done) {
  co_await api.tasks().setTaskDone(task->meetingId, idxOf(task), done);
}

QCoro::Task<> sendDue(Api& api, TaskRef task, std::optional<QDate> due) {
  co_await api.tasks().setTaskDue(task->meetingId, idxOf(task), due);
}

QCoro::Task<QString> downloadIcs(Api& api, TaskRef task, QString title) {
  co_return co_await api.downloads().downloadTaskIcs(task->meetingId, idxOf(task), title);
}

// Sends a task's done and, once the service took it, lets its reminders follow; not bound to the
// list, so that they follow also when the list closes meanwhile.
QCoro::Task<> sendDoneFollowed(Api& api, Notifications& notifications, TaskRef task, bool done) {
  co_await sendDone(api, task, done);
  spawn(followDone(notifications, task));
}

// Saves or removes a due date and then sets or takes away the 9 am reminder the date brings. The
// whole of it is the user's action, not the list's: it is not bound to the list, so that the
// reminder follows the saved date also when the list closes meanwhile, and a failure is told on
// the window.
QCoro::Task<bool> saveDue(Api& api, Notifications& notifications, TaskRef task, std::optional<QDate> due, QDateTime now,
                          QPointer<QWidget> window, QString failure, std::shared_ptr<const AppLocalizations> texts) {
  if (!co_await attempt(sendDue(api, task, due))) {
    if (window) ui::showMessage(window, failure);
    co_return false;
  }
  task->dueDate = due ? std::optional<QString>(due->toString(QStringLiteral("yyyy-MM-dd"))) : std::nullopt;
  // The date is saved all the same; only the promised reminder may be missing.
  if (const std::optional<QString> missing = co_await followDueDate(notifications, task, now, texts); missing && window)
    ui::showMessage(window, *missing);
  co_return true;
}

// Takes back a task's "done": open again at once, then told to the service, and done again when
// the service refuses. It is the user's step, not the list's: not bound to the list, so that it
// reaches the service also when the list has closed meanwhile. `changed` shows each change.
QCoro::Task<> sendUndone(Api& api, Notifications& notifications, TaskRef task, std::function<void()> changed) {
  task->done = false;
  changed();
  if (co_await attempt(sendDoneFollowed(api, notifications, task, false))) co_return;
  task->done = true;
  changed();
}

}  // namespace

TasksScreen::TasksScreen(QWidget* parent) : Page(parent) {
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, texts->tasksLabel(), backButtonTooltip(*texts), m::readingColumn);
  _bar = frame.bar;
  _body = frame.body;
  ui::setTextStyle(_bar, ui::TextStyle::TitleLarge, m::bold);
  // The bar is built once; refresh() only updates it, so the keyboard stays on its control.
  _share = _bar->addAction(ui::Icon::Share, QString());
  connect(_share, &QAbstractButton::clicked, this, [this] { spawn(_sendOwnerItems()); });
  _sort = _bar->addAction(ui::Icon::ExpandMore, texts->sortTooltip());
  connect(_sort, &QAbstractButton::clicked, this, [this] { spawn(_pickSort()); });
  _doneToggle = new ui::Button(texts->showDone(), ui::Button::Variant::Text);
  connect(_doneToggle, &QAbstractButton::clicked, this, [this] {
    _state.showDone = !_state.showDone;
    refresh();
  });
  _bar->addWidget(_doneToggle);

  auto reload = [this]() -> QCoro::Task<> { co_await _load(); };
  _loadingPage = new QWidget;
  auto* ringBox = new QVBoxLayout(_loadingPage);
  ringBox->addWidget(new ui::ProgressRing, 0, Qt::AlignCenter);
  _body->addWidget(_loadingPage);
  _error = ui::label(QString(), ui::TextStyle::BodyLarge);
  _errorPage = messageArea(_error, reload);
  _body->addWidget(_errorPage);

  _listPage = new QWidget;
  auto* column = new QVBoxLayout(_listPage);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::none);
  _chips = new ui::ChipRow<OwnerKey>(ui::ChipRowBase::Mode::Choice, /*scrolling=*/true);
  _chips->setContentsMargins(kChipRowMargins);
  _chips->onChosen(this, [this](const OwnerKey& key) {
    _state.ownerChip = key;
    refresh();
  });
  column->addWidget(_chips);
  _rows = new QStackedWidget;
  _list = new TaskListView;
  _list->setAccessibleName(texts->tasksLabel());
  connect(_list, &TaskListView::toggleRequested, this, [this](const TaskRef& task) { spawn(_toggle(task)); });
  connect(_list, &TaskListView::openRequested, this, [this](const TaskRef& task) { spawn(_taskSheet(task)); });
  _listArea = new ui::RefreshArea(_list);
  _listArea->setOnRefresh(reload);
  _rows->addWidget(_listArea);
  _empty = ui::label(texts->noOpenTasks(), ui::TextStyle::BodyLarge);
  ui::setTextColor(_empty, ui::ColorRole::OnSurfaceVariant);
  _emptyPage = messageArea(_empty, reload);
  _rows->addWidget(_emptyPage);
  column->addWidget(_rows, 1);
  _body->addWidget(_listPage);
  // The page opens on its first action while the list loads, and on the list once it shows.
  setFirstFocus(_sort);

  refresh();
  spawn(_load());
}

void TasksScreen::refresh() {
  const auto texts = l10n(this);
  const bool named = _state.ownerChip.isNamed();
  if (named) {
    const QString name = texts->sendOwnersItems(isolate(_state.ownerChip.name));
    ui::setPlainToolTip(_share, name);
    _share->setAccessibleName(name);
  }
  _share->setVisible(named);
  _doneToggle->setText(_state.showDone ? texts->hideDone() : texts->showDone());
  _doneToggle->setIcon(_state.showDone ? ui::Icon::Close : ui::Icon::CheckCircle);

  if (!_state.tasks) {
    _body->setCurrentWidget(_state.loadError ? _errorPage : _loadingPage);
    _error->setText(_state.loadError.value_or(QString()));
    // The retry says the failure to a screen reader as it appears.
    _errorPage->offerRetry(_state.loadError ? texts->retryAction() : QString(), _error);
    return;
  }
  _body->setCurrentWidget(_listPage);
  const QList<OwnerKey> owners = ownerChips(*_state.tasks);
  _chips->clear();
  for (const OwnerKey& key : owners) {
    // An owner's chip bears a person and is read as an owner, so that one called as the everyone
    // chip ("All") is told apart from it.
    if (key.kind == OwnerKey::Kind::all) {
      _chips->addChip(ownerChipLabel(*texts, key), key);
      continue;
    }
    ui::Chip* chip = _chips->addChip(ownerChipLabel(*texts, key), key, ui::Icon::Person);
    chip->setAccessibleName(texts->taskShareOwner(ownerChipLabel(*texts, key)));
  }
  _chips->setSelectedValue(_state.ownerChip);  // none selected when the owner is no longer listed
  _chips->setVisible(owners.size() >= 3);
  const QList<TaskRef> rows = visibleTasks(*_state.tasks, _state.ownerChip, _state.showDone, _state.sort);
  _list->taskModel()->setRows(rows, _state.ownerChip.kind == OwnerKey::Kind::all, _state.clock());
  _rows->setCurrentWidget(rows.isEmpty() ? _emptyPage : _listArea);
  if (!rows.isEmpty() && !_listShown) {
    // The list takes the keyboard from the action that had it while the list loaded.
    _listShown = true;
    if (QApplication::focusWidget() == _sort) _list->setFocus(Qt::OtherFocusReason);
    setFirstFocus(_list);
  }
  ui::orderFocusByLayout(this);  // the chips are made anew above: Tab reads top down
}

BoundTask<> TasksScreen::_load() {
  const auto answer = co_await attempt(_api().tasks().getTasks());
  if (answer) {
    QList<TaskRef> loaded;
    for (const qv::Task& task : *answer) loaded.append(std::make_shared<qv::Task>(task));
    _state.tasks = std::move(loaded);
    spawn(reconcileTaskReminders(*AppContext::of(this).notifications, *_state.tasks, {}, _state.clock(), l10n(this)));
  } else {
    _state.loadError = l10n(this)->couldNotLoadTasksPull();
  }
  refresh();
}

BoundTask<> TasksScreen::_toggle(TaskRef task) {
  const bool newDone = !task->done;
  task->done = newDone;
  refresh();
  if (!co_await attempt(sendDoneFollowed(_api(), *AppContext::of(this).notifications, task, newDone))) {
    task->done = !newDone;
    refresh();
    co_return;
  }
  if (!newDone) co_return;
  const auto texts = l10n(this);
  if (auto* current = ui::MessageBar::current(this)) current->dismiss();
  ui::showMessage(
      this, texts->doneWithTask(isolate(taskTitle(*texts, *task))), texts->undo(),
      [api = &_api(), notifications = AppContext::of(this).notifications, task,
       changed = boundTo(this, [this] { refresh(); })] { spawn(sendUndone(*api, *notifications, task, changed)); },
      kUndoMs);
}

BoundTask<> TasksScreen::_taskSheet(TaskRef task) {
  const auto texts = l10n(this);
  const bool done = task->done;
  const bool hasDue = task->dueDate.has_value();
  using Action = ui::SheetAction<TaskAction>;
  QList<Action> actions{
      {ui::Icon::Search, texts->showInTranscript(), texts->showInTranscriptSubtitle(), TaskAction::Transcript},
      {ui::Icon::ArrowForward, texts->openMeeting(), {}, TaskAction::Meeting},
      {ui::Icon::Calendar, hasDue ? texts->changeDueDate() : texts->setDueDate(), texts->setDueDateSubtitle(),
       TaskAction::Due}};
  if (hasDue) {
    actions << Action{ui::Icon::Download, texts->addToCalendar(), texts->addToCalendarSubtitle(), TaskAction::Calendar};
    actions << Action{ui::Icon::Close, texts->removeDueDate(), {}, TaskAction::Undue};
  }
  actions << Action{ui::Icon::Bookmark, texts->remindMe(), texts->remindMeSubtitle(), TaskAction::Remind};
  actions << Action{ui::Icon::Share, texts->sendToReminders(), texts->sendToRemindersSubtitle(), TaskAction::Share};
  actions << Action{done ? ui::Icon::Circle : ui::Icon::CheckCircle,
                    done ? texts->markAsNotDone() : texts->markAsDone(),
                    {},
                    TaskAction::Done};
  const QString heading = task->task.value_or(QString());
  const std::optional<TaskAction> chosen = co_await ui::pickAction(this, actions, {heading});
  if (!chosen) co_return;
  switch (*chosen) {
    case TaskAction::Transcript: co_await _openMeeting(task, true); break;
    case TaskAction::Meeting: co_await _openMeeting(task, false); break;
    case TaskAction::Due: co_await _setDueDate(task); break;
    case TaskAction::Calendar: co_await _addToCalendar(task); break;
    case TaskAction::Undue: co_await _clearDueDate(task); break;
    case TaskAction::Remind: co_await _remindMe(task); break;
    case TaskAction::Share: co_await _shareTask(task); break;
    case TaskAction::Done: co_await _toggle(task); break;
  }
}

BoundTask<> TasksScreen::_openMeeting(TaskRef task, bool focus) {
  if (Navigator* navigator = Navigator::of(this)) {
    // Opened on the task's action item for its transcript, else at the meeting's top.
    std::optional<TaskFocus> taskFocus;
    if (focus) taskFocus = TaskFocus{task->idx, task->task.value_or(QString())};
    co_await Routes::of(this).openMeeting(navigator, task->meetingId, std::move(taskFocus));
  }
  co_await _load();
}

BoundTask<> TasksScreen::_setDueDate(TaskRef task) {
  const auto picked = co_await openDatePicker(this, dueDateBounds(_state.clock(), *task));
  if (!picked) co_return;
  const std::shared_ptr<const AppLocalizations> texts = l10n(this);
  if (co_await saveDue(_api(), *AppContext::of(this).notifications, task, *picked, _state.clock(), window(),
                       texts->couldNotSaveDate(), texts))
    refresh();
}

BoundTask<> TasksScreen::_clearDueDate(TaskRef task) {
  const std::shared_ptr<const AppLocalizations> texts = l10n(this);
  if (co_await saveDue(_api(), *AppContext::of(this).notifications, task, std::nullopt, _state.clock(), window(),
                       texts->couldNotRemoveDate(), texts))
    refresh();
}

Api& TasksScreen::_api() const { return *AppContext::of(this).api; }

BoundTask<> TasksScreen::_addToCalendar(TaskRef task) {
  const auto texts = l10n(this);
  const QString title = taskTitle(*texts, *task);
  // A failed download, a file that could not be written, an answer of the wrong shape, or a share
  // that failed.
  const auto file = co_await attempt<std::runtime_error>(downloadIcs(_api(), task, title));
  if (!file) {
    ui::showMessage(this, texts->couldNotBuildCalendarEvent());
    co_return;
  }
  const ShareRequest request{QString(), {*file}, title};
  if (!co_await attempt<std::runtime_error>(Routes::of(this).share(this, request)))
    ui::showMessage(this, texts->couldNotBuildCalendarEvent());
}

BoundTask<> TasksScreen::_remindMe(TaskRef task) {
  co_await openReminderSheet(this, taskReminderKey(*task), _state.clock,
                             taskReminderText(*l10n(this), *task, QStringLiteral("tasks")));
}

BoundTask<> TasksScreen::_shareTask(TaskRef task) {
  const auto texts = l10n(this);
  co_await Routes::of(this).share(this, ShareRequest{taskShareText(*texts, *task), {}, taskTitle(*texts, *task)});
}

BoundTask<> TasksScreen::_sendOwnerItems() {
  if (!_state.tasks || !_state.ownerChip.isNamed()) co_return;
  const auto texts = l10n(this);
  const QString owner = _state.ownerChip.name;
  co_await Routes::of(this).share(
      this, ShareRequest{ownerItemsText(*texts, owner, *_state.tasks), {}, texts->actionItemsFor(isolate(owner))});
}

BoundTask<> TasksScreen::_pickSort() {
  const auto chosen = co_await openSortMenu(_sort, _state.sort);
  if (!chosen) co_return;
  _state.sort = *chosen;
  refresh();
}

QCoro::Task<> openTasksScreen(Navigator* navigator) { co_await navigator->push(new TasksScreen); }
