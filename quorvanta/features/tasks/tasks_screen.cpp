#include "features/tasks/tasks_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "features/routes.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_reminders.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "platform/notifications.h"
#include "store/reminder_store.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kUndoMs = 5000;

// The choices of a task's action sheet.
enum class TaskAction { Transcript, Meeting, Due, Calendar, Undue, Remind, Share, Done };

// Throws for a task without a valid index: the action fails as any other failure of it does.
int idxOf(const TaskRef& task) { return requireIndex(task->idx, QStringLiteral("task")); }

// A centred text some way down a scrollable area that pulls to refresh.
ui::RefreshArea* messageArea(QLabel* text, std::function<QCoro::Task<>()> onRefresh) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(m::sides(m::dialogPadding, m::emptyPageTop, m::dialogPadding));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch();
  return ui::scrolledRefreshArea(inner, std::move(onRefresh));
}

// Tells the service that a task is open again after its screen has closed; nothing is shown.
QCoro::Task<> sendUndone(TaskRef task) {
  task->done = false;
  try {
    co_await Api::instance().tasks().setTaskDone(task->meetingId, idxOf(task), false);
  } catch (const ApiError&) {
    task->done = true;
    co_return;
  }
  co_await followDone(task);
}

}  // namespace

TasksScreen::TasksScreen(QWidget* parent) : Page(parent) {
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, texts->tasksLabel(), backButtonTooltip(*texts), m::readingColumn);
  _bar = frame.bar;
  _body = frame.body;
  ui::setTextStyle(_bar, ui::TextStyle::TitleLarge, m::bold);

  auto reload = [this]() -> QCoro::Task<> { co_await _load(); };
  auto* ringPage = new QWidget;
  auto* ringBox = new QVBoxLayout(ringPage);
  ringBox->addWidget(new ui::ProgressRing, 0, Qt::AlignCenter);
  _body->addWidget(ringPage);
  _error = ui::label(QString(), ui::TextStyle::BodyLarge);
  _body->addWidget(messageArea(_error, reload));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::none);
  _chips = new ui::ChipRow<QString>(ui::ChipRowBase::Mode::Choice, /*scrolling=*/true);
  _chips->setContentsMargins(m::chipRowMargins);
  _chips->onChosen(this, [this](const QString& key) {
    _state.ownerChip = key;
    refresh();
  });
  column->addWidget(_chips);
  auto* rows = new QStackedWidget;
  _list = new TaskListView;
  _list->setAccessibleName(texts->tasksLabel());
  connect(_list, &TaskListView::toggleRequested, this, [this](const TaskRef& task) { spawn(_toggle(task)); });
  connect(_list, &TaskListView::openRequested, this, [this](const TaskRef& task) { spawn(_taskSheet(task)); });
  _listArea = new ui::RefreshArea(_list);
  _listArea->setOnRefresh(reload);
  rows->addWidget(_listArea);
  _empty = ui::label(texts->noOpenTasks(), ui::TextStyle::BodyLarge);
  ui::setTextColor(_empty, ui::ColorRole::OnSurfaceVariant);
  rows->addWidget(messageArea(_empty, reload));
  column->addWidget(rows, 1);
  _body->addWidget(content);

  refresh();
  spawn(_load());
}

void TasksScreen::refresh() {
  const auto texts = l10n(this);
  _bar->clearActions();
  if (_state.ownerChip != kOwnerAll && _state.ownerChip != kOwnerUnnamed)
    connect(_bar->addAction(ui::Icon::Share, texts->sendOwnersItems(isolate(_state.ownerChip))),
            &QAbstractButton::clicked, this, [this] { spawn(_sendOwnerItems()); });
  auto* sortButton = _bar->addAction(ui::Icon::ExpandMore, texts->sortTooltip());
  connect(sortButton, &QAbstractButton::clicked, this, [this, sortButton] { spawn(_pickSort(sortButton)); });
  auto* doneButton = new ui::Button(_state.showDone ? texts->hideDone() : texts->showDone(), ui::Button::Variant::Text);
  doneButton->setIcon(_state.showDone ? ui::Icon::Close : ui::Icon::CheckCircle);
  connect(doneButton, &QAbstractButton::clicked, this, [this] {
    _state.showDone = !_state.showDone;
    refresh();
  });
  _bar->addWidget(doneButton);

  if (!_state.tasks) {
    _body->setCurrentIndex(_state.loadError ? 1 : 0);
    ui::RefreshArea::containing(_error)->offerRetry(_state.loadError ? texts->retryAction() : QString(), _error);
    _error->setText(_state.loadError.value_or(QString()));
    return;
  }
  _body->setCurrentIndex(2);
  const QStringList owners = ownerChips(*_state.tasks);
  _chips->clear();
  for (const QString& key : owners) _chips->addChip(ownerChipLabel(*texts, key), key);
  _chips->setSelectedValue(_state.ownerChip);  // none selected when the owner is no longer listed
  _chips->setVisible(owners.size() >= 3);
  const QList<TaskRef> rows = visibleTasks(*_state.tasks, _state.ownerChip, _state.showDone, _state.sort);
  _list->taskModel()->setRows(rows, _state.ownerChip == kOwnerAll, _state.clock());
  auto* stack = qobject_cast<QStackedWidget*>(_listArea->parentWidget());
  stack->setCurrentIndex(rows.isEmpty() ? 1 : 0);
  ui::orderFocusByLayout(this);  // app-bar actions are made anew above: Tab reads top down
}

QCoro::Task<> TasksScreen::_load() {
  QPointer self = this;
  std::optional<QList<TaskRef>> loaded;
  try {
    const QList<qv::Task> answer = co_await Api::instance().tasks().getTasks();
    loaded.emplace();
    for (const qv::Task& task : answer) loaded->append(std::make_shared<qv::Task>(task));
  } catch (const ApiError&) { loaded.reset(); }
  if (!mounted(self)) co_return;
  if (loaded) {
    _state.tasks = std::move(loaded);
    spawn(reconcileTaskReminders(*_state.tasks, _state.clock(), l10n(this)));
  } else
    _state.loadError = l10n(this)->couldNotLoadTasksPull();
  refresh();
}

QCoro::Task<> TasksScreen::_toggle(TaskRef task, bool silent) {
  QPointer self = this;
  const bool newDone = !task->done;
  task->done = newDone;
  refresh();
  bool failed = false;
  try {
    co_await Api::instance().tasks().setTaskDone(task->meetingId, idxOf(task), newDone);
  } catch (const ApiError&) { failed = true; }
  if (failed) {
    if (mounted(self)) {
      task->done = !newDone;
      refresh();
    }
    co_return;
  }
  spawn(followDone(task));
  if (!mounted(self) || !newDone || silent) co_return;
  const auto texts = l10n(this);
  if (auto* current = ui::MessageBar::current(this)) current->dismiss();
  // The undo still reaches the service when this screen has closed meanwhile.
  ui::showMessage(
      this, texts->doneWithTask(isolate(taskTitle(*texts, *task))), texts->undo(),
      [self, task] { spawn(self ? self->_toggle(task, true) : sendUndone(task)); }, kUndoMs);
}

QCoro::Task<> TasksScreen::_taskSheet(TaskRef task) {
  QPointer self = this;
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
  if (!chosen || !mounted(self)) co_return;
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

QCoro::Task<> TasksScreen::_openMeeting(TaskRef task, bool focus) {
  QPointer self = this;
  if (Navigator* navigator = Navigator::of(this)) {
    // Opened on the task's action item for its transcript, else at the meeting's top.
    std::optional<TaskFocus> taskFocus;
    if (focus) taskFocus = TaskFocus{task->idx, task->task.value_or(QString())};
    co_await Routes::of(this).openMeeting(navigator, task->meetingId, std::move(taskFocus));
  }
  if (mounted(self)) co_await _load();
}

QCoro::Task<> TasksScreen::_setDueDate(TaskRef task) {
  QPointer self = this;
  QPointer<QWidget> host = window();
  const auto picked = co_await openDatePicker(this, dueDateBounds(_state.clock(), *task));
  if (!picked || !mounted(self)) co_return;
  const QString failed = l10n(this)->couldNotSaveDate();
  bool saved = true;
  try {
    co_await Api::instance().tasks().setTaskDue(task->meetingId, idxOf(task), *picked);
  } catch (const ApiError&) { saved = false; }
  if (!saved) {
    if (host) ui::showMessage(host, failed);
    co_return;
  }
  if (!mounted(self)) co_return;
  task->dueDate = picked->toString(QStringLiteral("yyyy-MM-dd"));
  refresh();
  co_await _remindOnDue(task, *picked);
}

QCoro::Task<> TasksScreen::_clearDueDate(TaskRef task) {
  QPointer self = this;
  QPointer<QWidget> host = window();
  const QString failed = l10n(this)->couldNotRemoveDate();
  bool removed = true;
  try {
    co_await Api::instance().tasks().setTaskDue(task->meetingId, idxOf(task), std::nullopt);
  } catch (const ApiError&) { removed = false; }
  if (!removed) {
    if (host) ui::showMessage(host, failed);
    co_return;
  }
  if (!mounted(self)) co_return;
  task->dueDate.reset();
  refresh();
  co_await _forgetDueReminder(task);
}

QCoro::Task<> TasksScreen::_remindOnDue(TaskRef task, QDate due) {
  QPointer self = this;
  const auto texts = l10n(this);
  const std::optional<QDateTime> at = dueReminderAt(_state.clock(), due);
  if (!at) {
    co_await _forgetDueReminder(task);  // a date moved to today after 9 am: the old day's goes
    co_return;
  }
  QString failure;
  try {
    if (!co_await Notifier::remind(dueReminderKey(*task), *at,
                                   taskReminderText(*texts, *task, QStringLiteral("tasks"))))
      failure = texts->notificationsOffForApp();
  } catch (const NotificationsUnavailable&) {
    failure = texts->noNotificationService();
  } catch (const ReminderFileError&) { failure = texts->couldNotSaveTryAgain(); }
  // The date is saved all the same; only the promised reminder is missing.
  if (!failure.isEmpty() && mounted(self)) ui::showMessage(this, failure);
}

QCoro::Task<> TasksScreen::_forgetDueReminder(TaskRef task) {
  try {
    co_await Notifier::cancel(dueReminderKey(*task));
  } catch (const std::exception&) {
    // A notification service that never started has nothing of it to forget.
  }
}

QCoro::Task<> TasksScreen::_addToCalendar(TaskRef task) {
  QPointer self = this;
  const auto texts = l10n(this);
  const QString title = taskTitle(*texts, *task);
  bool failed = false;
  try {
    const QString file = co_await Api::instance().downloads().downloadTaskIcs(task->meetingId, idxOf(task), title);
    if (!mounted(self)) co_return;
    co_await Routes::of(this).share(this, ShareRequest{QString(), {file}, title});
  } catch (const ApiException&) { failed = true; } catch (const std::runtime_error&) {
    // A file that could not be written, an answer of the wrong shape, or a share that failed.
    failed = true;
  }
  if (failed && mounted(self)) ui::showMessage(this, texts->couldNotBuildCalendarEvent());
}

QCoro::Task<> TasksScreen::_remindMe(TaskRef task) {
  co_await openReminderSheet(this, taskReminderKey(*task), _state.clock,
                             taskReminderText(*l10n(this), *task, QStringLiteral("tasks")));
}

QCoro::Task<> TasksScreen::_shareTask(TaskRef task) {
  const auto texts = l10n(this);
  co_await Routes::of(this).share(this, ShareRequest{taskShareText(*texts, *task), {}, taskTitle(*texts, *task)});
}

QCoro::Task<> TasksScreen::_sendOwnerItems() {
  if (!_state.tasks) co_return;
  const auto texts = l10n(this);
  co_await Routes::of(this).share(this, ShareRequest{ownerItemsText(*texts, _state.ownerChip, *_state.tasks),
                                                     {},
                                                     texts->actionItemsFor(isolate(_state.ownerChip))});
}

QCoro::Task<> TasksScreen::_pickSort(QWidget* anchor) {
  QPointer self = this;
  const auto chosen = co_await openSortMenu(anchor, _state.sort);
  if (!chosen || !mounted(self)) co_return;
  _state.sort = *chosen;
  refresh();
}

QCoro::Task<> openTasksScreen(Navigator* navigator) { co_await navigator->push(new TasksScreen); }
