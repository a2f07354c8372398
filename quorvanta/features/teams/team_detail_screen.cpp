/*
 * Builds two pages: one for a team and one for a meeting shared to it. On both, the constructor
 * makes the widgets, calls refresh() to show the loading state and spawns _load(), which awaits
 * the service, stores the results in _state and calls refresh() again. Widgets are filled from
 * _state, so whatever changes it must call refresh() afterwards. On the team's page, clicks and
 * menu choices start coroutines that call the service or open another page; sharing or removing a
 * meeting ends in a new _load() instead of an edit of the list in place.
 */
#include "features/teams/team_detail_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/card_row.h"
#include "features/routes.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/sort_menu_sheet.h"
#include "features/teams/team_transcript_view.h"
#include "features/teams/team_widgets.h"
#include "features/teams/teams_model.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/accessibility.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"
#include "ui/row_list_view.h"

namespace m = ui::metrics;

namespace {

constexpr QMargins kTeamMinutesMargins{20, 12, 20, 24};  // the minutes' column: its sides, above it and below it
constexpr int kTeamHeadingTop = 14;                      // room above a minutes heading

// The choices of a team task's action sheet.
enum class TeamTaskAction { Transcript, Meeting, Remind, Share };

// Awaits a page opened from `from` and then gives the keyboard back to `from`, if it is still there.
BoundTask<> backTo(QWidget* from, QCoro::Task<> page) {
  co_await std::move(page);
  from->setFocus(Qt::OtherFocusReason);
}

// Empties the page's column but keeps the layout itself, with its margins and spacing, so that the
// rows can be added again. The page must already have a QVBoxLayout. Spacers and stretches have no
// widget, and deleting the null pointer they give does nothing.
QVBoxLayout* clearedColumn(QWidget* page) {
  auto* column = qobject_cast<QVBoxLayout*>(page->layout());
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  return column;
}

// A row of a list: a leading widget, a title and an optional subtitle, a trailing widget.
ui::Card* listRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing = nullptr) {
  auto* row = new CardRow(leading, title, subtitle, trailing,
                          {.subtitleText = ui::TextStyle::BodyMedium,
                           .wrap = false,
                           .padding = {m::cardPadding, m::cardPaddingV, m::cardTrailingRow, m::cardPaddingV}});
  row->setAccessibleName(title);
  row->setAccessibleDescription(subtitle);
  // At most one line high.
  row->subtitle()->setMaximumHeight(row->subtitle()->fontMetrics().lineSpacing() + 2);
  return row;
}

// The first page of a body whose content loads first: a ring, or the message of a failed load.
QLabel* addStatusPage(QStackedWidget* body) {
  auto* status = ui::label(QString(), ui::TextStyle::BodyLarge);
  // This must be the first page added to the body: showStatus() selects index 0, and both
  // refresh() methods select index 1 for the loaded content.
  body->addWidget(ui::statusPage(status));
  return status;
}

// No error means that the load is still running, so a page without content yet can call this at
// any time.
void showStatus(QStackedWidget* body, QLabel* status, const std::optional<QString>& error) {
  body->setCurrentIndex(0);
  ui::showStatus(status, error);
}

// Gives an empty string for a missing time and for one that does not parse, so callers test for
// empty instead of handling an error. The time is turned into local time first: 14:05 local on
// Tuesday 5 March reads "Tue 5 Mar, 2:05 PM" in English.
QString formatWhen(const std::optional<QString>& value, const QString& localeName) {
  if (!value) return {};
  const auto instant = parseInstant(*value);
  if (!instant) return {};
  return formatDatePattern(QStringLiteral("EEE d MMM, h:mm a"), instant->toLocalTime(), localeName);
}

}  // namespace

// ---- the team's page --------------------------------------------------------------------------

TeamDetailScreen::TeamDetailScreen(QString id, QWidget* parent) : Page(parent), _teamId(std::move(id)) {
  // Both ways to a meeting, a click on its row and the task sheet, go through this member, so
  // replacing it changes both.
  _openMeeting = openTeamMeetingScreen;
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, QString(), backButtonTooltip(*texts), m::readingColumn);
  _bar = frame.bar;
  _body = frame.body;
  _status = addStatusPage(_body);
  _bar->setMenuTooltip(texts->more());
  auto* share = _bar->addAction(ui::Icon::Add, texts->shareAMeeting());
  connect(share, &QAbstractButton::clicked, this, [this] { spawn(_shareMeeting()); });
  auto* code = _bar->addAction(ui::Icon::Share, texts->shareJoinCode());
  connect(code, &QAbstractButton::clicked, this, [this] { spawn(_shareCode()); });
  _shareAction = share;
  _codeAction = code;
  _leaveOrDeleteEntry = _bar->addMenuEntry(ui::Icon::Logout, texts->leaveTeamMenu(), MenuEntry::LeaveOrDelete);
  // Awaits the whole of _load(), so the task given to a refresh area ends only when the team, the
  // tasks and the account's name have been tried. All three tabs share it.
  auto reload = [this]() -> QCoro::Task<> { co_await _load(); };
  _tabs = new ui::Tabs;
  // Meetings and tasks: painted lists that a pull refreshes.
  const auto refreshing = [reload](ui::RowListView* list) {
    auto* area = new ui::RefreshArea(list);
    area->setOnRefresh(reload);
    return area;
  };
  _meetings = new ui::RowListView;
  _meetings->setAccessibleName(texts->groupMeetings());
  connect(_meetings, &ui::RowListView::rowActivated, this, [this](const ui::ListRow& row) {
    QWidget* from = QApplication::focusWidget();  // the page takes the keyboard
    spawn(backTo(from, _openMeeting(Navigator::of(this), _teamId, row.key, std::nullopt)));
  });
  connect(_meetings, &ui::RowListView::actionTriggered, this, [this](const ui::ListRow& row, const QString&) {
    // The signal carries the row's data and not its place, so the row is found again by its key.
    // The menu is then anchored to the row's first action, number 0, on the side that the layout
    // direction gives it.
    const QModelIndex index = _meetings->rows()->index(_meetings->rows()->rowOf(row.key));
    const QRect rect = _meetings->visualRect(index);
    _meetingMenu(row.key, ui::RowDelegate::actionRect(rect, 0, _meetings->layoutDirection()));
  });
  connect(_meetings, &ui::RowListView::menuRequested, this, [this](const ui::ListRow& row) {
    // Here no button was pressed, so the menu is anchored to the whole row.
    const QModelIndex index = _meetings->rows()->index(_meetings->rows()->rowOf(row.key));
    _meetingMenu(row.key, _meetings->visualRect(index));
  });
  _tasks = new ui::RowListView;
  _tasks->setAccessibleName(texts->tasksLabel());
  connect(_tasks, &ui::RowListView::rowActivated, this, [this](const ui::ListRow& row) {
    // The payload is a position in _taskRows, not a row of the view, because headings take up rows
    // of the view too. The range check covers a payload that no longer fits the list.
    const int at = row.payload.toInt();
    if (at >= 0 && at < _taskRows.size()) spawn(_teamTaskSheet(_taskRows[at]));
  });
  _tasksPage = new QStackedWidget;
  auto* waiting = new QWidget;
  auto* waitingColumn = new QVBoxLayout(waiting);
  waitingColumn->setContentsMargins(m::sides(m::sheetInset, m::emptyStateTop, m::pageEndShort));
  waitingColumn->addWidget(new ui::ProgressRing, 0, Qt::AlignHCenter);
  waitingColumn->addStretch();
  // The ring has to be page 0 and the list page 1, as refresh() picks between them by whether the
  // tasks are in.
  _tasksPage->addWidget(waiting);
  _tasksPage->addWidget(refreshing(_tasks));
  _membersPage = new QWidget;
  auto* membersColumn = new QVBoxLayout(_membersPage);
  membersColumn->setContentsMargins(m::sides(m::sheetInset, m::pageTop, m::pageEndShort));
  membersColumn->setSpacing(m::none);
  _tabs->addTab(refreshing(_meetings), texts->groupMeetings());
  _tabs->addTab(_tasksPage, texts->tasksLabel());
  _tabs->addTab(ui::scrolledRefreshArea(_membersPage, reload), texts->tabMembers());
  _body->addWidget(_tabs);
  // The menu has a single entry, so the choice itself is ignored; _leaveOrDelete() asks _isOwner()
  // which of the two it means.
  _bar->onMenuChosen<MenuEntry>(this, [this](MenuEntry) { spawn(_leaveOrDelete()); });
  // Runs once every widget exists, since refresh() touches most of them. With _state still empty
  // it shows the status page and hides the bar's actions until _load() brings a team.
  refresh();
  spawn(_load());
}

// False as long as no team is loaded.
bool TeamDetailScreen::_isOwner() const { return _state.team && _state.team->isOwner; }

void TeamDetailScreen::refresh() {
  for (QWidget* action : {_shareAction, _codeAction, static_cast<QWidget*>(_bar->menuButton())})
    action->setVisible(_state.team.has_value());
  // Only a page without a team shows the ring or the error. Once a team is held, a failed reload
  // leaves that team in _state and on the screen.
  if (!_state.team) {
    _bar->setTitle(QString());
    showStatus(_body, _status, _state.loadError);
    return;
  }
  const auto texts = l10n(this);
  const QString locale = texts->localeName;
  _body->setCurrentIndex(1);
  if (hasFocus()) _tabs->bar()->setFocus(Qt::OtherFocusReason);  // the keyboard starts on the loaded page's tabs
  _bar->setTitle(_state.team->name.value_or(texts->teamFallback()));
  ui::AppBar::setMenuEntry(_leaveOrDeleteEntry, _isOwner() ? ui::Icon::Delete : ui::Icon::Logout,
                           _isOwner() ? texts->deleteTeamMenu() : texts->leaveTeamMenu());

  // Meetings.
  QList<ui::ListRow> meetingRows;
  // The note stands in for the rows: with no meetings the loop below adds nothing, so the list
  // never holds the note and a meeting together.
  if (_state.team->meetings.isEmpty()) {
    ui::ListRow none;
    none.kind = ui::ListRow::Kind::Note;
    none.title = texts->noSharedMeetingsYet();
    meetingRows << none;
  }
  for (const qv::TeamSharedMeeting& meeting : _state.team->meetings) {
    QStringList parts;
    // A part that is missing is left out, so no separator stands beside a gap. The sharer's name
    // is isolated so that a name written in the other direction cannot reorder the text around it.
    if (const QString when = formatWhen(meeting.startedAt, locale); !when.isEmpty()) parts << when;
    if (meeting.sharedBy) parts << texts->sharedBy(isolate(*meeting.sharedBy));
    ui::ListRow row;
    // The row's handlers pass this key on as the meeting's id, both to open the meeting and to
    // remove it from the team.
    row.key = meeting.meetingId;
    row.title = meeting.title.value_or(texts->meetingFallbackTitle());
    row.subtitle = joinIsolated(parts, u" · ");
    row.titleLines = row.subtitleLines = 1;
    row.leading = ui::ListRow::Leading::Disc;
    row.icon = ui::Icon::Document;
    row.actions << ui::RowAction{ui::Icon::MoreVert, texts->removeFromTeam(), QStringLiteral("more")};
    meetingRows << row;
  }
  _meetings->rows()->setRows(std::move(meetingRows));

  // Tasks.
  _tasksPage->setCurrentIndex(_state.tasks ? 1 : 0);
  QList<ui::ListRow> taskRows;
  // Cleared and refilled in the same pass as the rows, because each row's payload points into this
  // list.
  _taskRows.clear();
  if (_state.tasks) {
    // The account's name arrives after the tasks, so the first pass may run without it. _load()
    // calls refresh() once more at its end, and the groups are then made again with the name.
    const QList<TeamTaskGroup> groups = groupTeamTasks(*_state.tasks, _state.displayName);
    if (groups.isEmpty()) {
      ui::ListRow none;
      none.kind = ui::ListRow::Kind::Note;
      none.title = texts->noOpenTeamTasks();
      taskRows << none;
    }
    for (const TeamTaskGroup& group : groups) {
      ui::ListRow heading;
      heading.kind = ui::ListRow::Kind::Header;
      heading.title = group.mine ? texts->yourTasks() : group.key;
      heading.subtitleColor = group.mine ? ui::ColorRole::Accent : ui::ColorRole::OnSurface;
      taskRows << heading;
      for (const qv::TeamTask& task : group.tasks) {
        ui::ListRow row;
        // The key joins the meeting, the index and the text, so tasks that differ in one of them
        // get different keys. A missing meeting or text leaves its part empty while the slashes
        // stay.
        row.key = task.meetingId.value_or(QString()) + QLatin1Char('/') + qv::teamText(task.idx) + QLatin1Char('/') +
                  task.task.value_or(QString());
        row.title = task.task.value_or(QString());
        row.subtitle = teamTaskSubtitle(*texts, task);
        row.leading = ui::ListRow::Leading::Icon;
        row.icon = ui::Icon::Circle;
        // Taken before the task is appended, so the size is the index the task is about to get.
        // With two tasks under the first heading and one under the second, the tasks sit in view
        // rows 1, 2 and 4 and carry the payloads 0, 1 and 2.
        row.payload = QString::number(_taskRows.size());
        _taskRows << task;
        taskRows << row;
      }
    }
  }
  _tasks->rows()->setRows(std::move(taskRows));

  // Members and the join code: a few rows, made again only when the team changed.
  if (_membersOf != *_state.team) {
    _rebuildMembers();
    ui::orderFocusByLayout(this);  // the members' controls are made anew: Tab reads top down
  }
}

void TeamDetailScreen::_rebuildMembers() {
  const auto texts = l10n(this);
  // Remembers what is about to be shown, as refresh() compares against this copy. Without it every
  // refresh would destroy and remake the rows.
  _membersOf = *_state.team;
  QVBoxLayout* members = clearedColumn(_membersPage);
  // A team without a join code gets no row for it, and the members then start at the top.
  if (_state.team->joinCode) {
    auto* share = new ui::IconButton(ui::Icon::Share, texts->shareJoinCode());
    connect(share, &QAbstractButton::clicked, this, [this] { spawn(_shareCode()); });
    auto* key = new QLabel;
    key->setPixmap(ui::icon(ui::Icon::Link, ui::Theme::scheme().accent()).pixmap(24, 24));
    ui::Card* code = listRow(key, texts->joinCodeLabel(*_state.team->joinCode), texts->joinCodeSubtitle(), share);
    code->setColor(ui::withAlpha(ui::Theme::scheme().accent(), 0.08));
    members->addWidget(code);
    members->addSpacing(m::itemGap);
  }
  for (const qv::TeamMember& member : _state.team->members) {
    // Stays null for everyone but an owner, which leaves the row without a trailing widget.
    QWidget* owner = nullptr;
    if (member.isOwner()) {
      auto* chip = new ui::Chip(texts->ownerBadge());
      chip->setCompact(true);
      chip->setFocusPolicy(Qt::NoFocus);
      // A badge, read as its text: nothing to press or tick.
      chip->setCheckable(false);
      ui::setAccessibleRole(chip, QAccessible::StaticText);
      owner = chip;
    }
    members->addWidget(listRow(tintedBadge(ui::Icon::None, 40, memberInitial(member.name)),
                               member.name.value_or(texts->memberFallback()), {}, owner));
  }
  members->addStretch();
}

// The menu made here is not shown itself. It owns the action that ui::popupMenu() displays at the
// given area of the list's viewport. The id is captured by value, because the entry is triggered
// after this method has returned.
void TeamDetailScreen::_meetingMenu(const QString& meetingId, const QRect& area) {
  auto* menu = new QMenu(this);  // holds the entry; it opens in the window
  connect(menu->addAction(l10n(this)->removeFromTeam()), &QAction::triggered, this,
          [this, meetingId] { spawn(_removeMeeting(meetingId)); });
  // The action must live as long as the popup that shows it, so the menu is deleted only after the
  // popup is destroyed. Without this, each opening would leave one more menu behind as a child of
  // the screen.
  connect(ui::popupMenu(_meetings->viewport(), menu->actions(), area), &QObject::destroyed, menu,
          &QObject::deleteLater);
}

Api& TeamDetailScreen::_api() const { return *AppContext::of(this).api; }

// Loads in steps and redraws as results land: the team first, so that its page appears early, then
// its tasks, then the account's name. If the team cannot be loaded, the later steps are skipped.
BoundTask<> TeamDetailScreen::_load() {
  auto team = co_await attempt(_api().teams().getTeam(_teamId));
  if (!team) {
    _state.loadError = l10n(this)->couldNotLoadThisTeam();
    refresh();
    co_return;
  }
  _state.team = std::move(*team);
  _state.loadError.reset();
  refresh();
  auto tasks = co_await attempt(_api().teams().getTeamTasks(_teamId));
  if (tasks) {
    _state.tasks = std::move(*tasks);
    // Called only when the tasks have really been loaded, and after they are stored. A failed
    // request must not pass for an empty list, which would mean that every task is done or gone.
    _followReminders();
    refresh();
  }
  // Without the account's name the page still shows; only "you" is not marked.
  if (const auto me = co_await attempt(_api().account().getMe())) _state.displayName = me->displayName;
  if (!tasks) _state.loadError = l10n(this)->couldNotLoadThisTeam();
  // Needed even though the tasks were drawn above: the name that has just arrived decides which
  // group counts as the user's own.
  refresh();
}

BoundTask<> TeamDetailScreen::_shareMeeting() {
  const auto texts = l10n(this);
  const auto meetings = co_await attempt(_api().meetings().listMeetings());
  QList<qv::MeetingSummary> ready;
  if (meetings)
    for (const qv::MeetingSummary& meeting : *meetings)
      if (meeting.status == qv::MeetingStatus::Ready) ready << meeting;
  // The list is empty both when the request failed and when no meeting is ready, so the message is
  // chosen by whether the request gave a result.
  if (ready.isEmpty()) {
    ui::showMessage(this, meetings ? texts->noFinishedMeetingsToShare() : texts->couldNotLoadMeetings());
    co_return;
  }
  QList<ui::SheetAction<QString>> rows;  // the meetings' ids
  for (const qv::MeetingSummary& meeting : ready)
    rows << ui::SheetAction<QString>{ui::Icon::Document, meeting.title.value_or(texts->meetingFallbackTitle()),
                                     formatWhen(meeting.startedAt, texts->localeName), meeting.id};
  const auto chosen = co_await ui::pickAction(this, rows, {texts->shareMeetingToTeam()});
  if (!chosen) co_return;
  QString failure;
  try {
    co_await _api().teams().shareMeetingToTeam(_teamId, *chosen);
    // Awaited, not spawned, so that the reload has finished by the time the success message
    // appears.
    co_await _load();
  } catch (const std::exception& e) { failure = errorText(e); }
  ui::showMessage(this, failure.isEmpty() ? texts->sharedToTeam() : failure);
}

// Does nothing while there is no team or the team has no join code. The check sits here because
// both the bar's action and the button in the members' tab lead here.
BoundTask<> TeamDetailScreen::_shareCode() {
  if (!_state.team || !_state.team->joinCode) co_return;
  const auto texts = l10n(this);
  const QString name = _state.team->name.value_or(texts->teamFallback());
  spawn(Routes::of(this).share(this,
                               ShareRequest{texts->joinTeamShareText(isolate(name), *_state.team->joinCode), {}, {}}));
}

BoundTask<> TeamDetailScreen::_leaveOrDelete() {
  // Read once, before the dialog opens. A reload may replace the team while the dialog waits, and
  // the request sent must be the one that the dialog's text described.
  const bool owner = _isOwner();
  const auto texts = l10n(this);
  auto* dialog = new ui::ResultDialog<bool>(this);
  dialog->setTitle(owner ? texts->deleteTeamTitle() : texts->leaveTeamTitle());
  dialog->setText(owner ? texts->deleteTeamBody() : texts->leaveTeamBody());
  dialog->addButton(texts->cancel(), false);
  ui::Button* confirm =
      dialog->addButton(owner ? texts->delete_() : texts->leaveAction(), true, ui::Button::Variant::Filled);
  if (owner) confirm->setColors(ui::Theme::scheme().error(), ui::Theme::scheme()[ui::ColorRole::OnError]);
  // Closing the dialog without pressing a button gives no value, which counts as cancel.
  if (!(co_await dialog->exec()).value_or(false)) co_return;
  QString failure;
  try {
    if (owner) {
      co_await _api().teams().deleteTeam(_teamId);  // a team already gone counts as deleted
    } else {
      co_await _api().teams().leaveTeam(_teamId);
    }
  } catch (const std::exception& e) { failure = errorText(e); }
  // An empty failure text stands for success. The page closes only then; otherwise it stays open
  // so that the user can try again.
  if (failure.isEmpty())
    finish();
  else
    ui::showMessage(this, failure);
}

BoundTask<> TeamDetailScreen::_removeMeeting(QString meetingId) {
  try {
    co_await _api().teams().unshareTeamMeeting(_teamId, meetingId);
  } catch (const ApiException& e) {
    // The meeting stays on the team's page, as the service has it.
    ui::showMessage(this, errorText(e));
    co_return;
  }
  // The list is not edited here: the meeting's row goes when the reloaded team no longer contains
  // it.
  spawn(_load());
}

// Takes its own copy of the task, because a reload can clear and refill _taskRows while the sheet
// is open and a reference into the list would then dangle.
BoundTask<> TeamDetailScreen::_teamTaskSheet(qv::TeamTask task) {
  const auto texts = l10n(this);
  const QList<ui::SheetAction<TeamTaskAction>> actions{
      {ui::Icon::Search, texts->showInTranscript(), texts->showInTranscriptSubtitle(), TeamTaskAction::Transcript},
      {ui::Icon::ArrowForward, texts->openMeeting(), {}, TeamTaskAction::Meeting},
      {ui::Icon::Bookmark, texts->remindMe(), texts->remindMeSubtitle(), TeamTaskAction::Remind},
      {ui::Icon::Share, texts->sendToReminders(), texts->sendToRemindersSubtitle(), TeamTaskAction::Share}};
  const std::optional<TeamTaskAction> chosen = co_await ui::pickAction(this, actions, {task.task.value_or(QString())});
  if (!chosen) co_return;
  switch (*chosen) {
    case TeamTaskAction::Transcript: co_await _openTeamMeeting(task, true); break;
    case TeamTaskAction::Meeting: co_await _openTeamMeeting(task, false); break;
    case TeamTaskAction::Remind: co_await _remindTeamTask(task); break;
    case TeamTaskAction::Share: co_await _shareTeamTask(task); break;
  }
}

BoundTask<> TeamDetailScreen::_shareTeamTask(qv::TeamTask task) {
  const auto texts = l10n(this);
  co_await Routes::of(this).share(
      this, ShareRequest{teamTaskShareText(*texts, task), {}, task.task.value_or(texts->taskFallback())});
}

BoundTask<> TeamDetailScreen::_remindTeamTask(qv::TeamTask task) {
  // The task's one reminder, the same as the task list's: a click opens this team's page.
  co_await openReminderSheet(this, task.reminderKey(), _state.clock,
                             taskReminderText(*l10n(this), task.raw, teamTaskReminderRoute(_teamId)));
}

void TeamDetailScreen::_followReminders() {
  if (!_state.team || !_state.tasks) return;
  // The team's open tasks speak for the reminders of its meetings: one not listed is done or gone.
  QSet<QString> meetings;
  // Every shared meeting goes in, even one without open tasks. With m1 and m2 shared and tasks
  // only from m1, the reminders of m2 are still covered, and its absent tasks count as done or
  // gone.
  for (const qv::TeamSharedMeeting& meeting : _state.team->meetings) meetings.insert(meeting.meetingId);
  QList<QJsonObject> tasks;
  for (const qv::TeamTask& task : *_state.tasks) tasks.append(task.raw);
  followTeamTaskReminders(*AppContext::of(this).notifications, meetings, tasks, _state.clock(), l10n(this));
}

// A task that names no meeting opens nothing. With focus set, the task's index and text go along
// so that the meeting's page can find its place in the transcript; without it the page opens on
// the minutes.
BoundTask<> TeamDetailScreen::_openTeamMeeting(qv::TeamTask task, bool focus) {
  if (!task.meetingId) co_return;
  std::optional<TeamTaskFocus> taskFocus;
  if (focus) taskFocus = TeamTaskFocus{task.idx, task.task};
  co_await _openMeeting(Navigator::of(this), _teamId, *task.meetingId, taskFocus);
}

// ---- a meeting shared to the team --------------------------------------------------------------

TeamMeetingScreen::TeamMeetingScreen(QString team, QString meeting, std::optional<TeamTaskFocus> taskFocus,
                                     QWidget* parent)
    : Page(parent), _teamId(std::move(team)), _meetingId(std::move(meeting)), _focus(std::move(taskFocus)) {
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, QString(), backButtonTooltip(*texts), m::readingColumn);
  _bar = frame.bar;
  _body = frame.body;
  _status = addStatusPage(_body);
  _tabs = new ui::Tabs;
  auto* minutes = new QWidget;
  _minutes = new QVBoxLayout(minutes);
  _minutes->setContentsMargins(kTeamMinutesMargins);
  _minutes->setSpacing(m::smallGap);
  auto* scroll = new QScrollArea;
  // A stop of its own, so that the minutes scroll with the keys: read as the document it is.
  ui::setAccessibleRole(scroll, QAccessible::Document);
  scroll->setAccessibleName(texts->tabMinutes());
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(minutes);
  _tabs->addTab(scroll, texts->tabMinutes());
  _segments = new TranscriptModel(this);
  _transcript = newTranscriptView(_segments);
  _transcript->setAccessibleName(texts->tabTranscript());
  // The second tab, index 1, which _load() selects when the page was opened for a task.
  _tabs->addTab(_transcript, texts->tabTranscript());
  _body->addWidget(_tabs);
  refresh();
  spawn(_load());
}

BoundTask<> TeamMeetingScreen::_load() {
  // The results are kept in locals until every step has succeeded, so a failure on the way leaves
  // _state.meeting untouched.
  std::optional<qv::Meeting> loaded;
  std::optional<qsizetype> segment;
  try {
    loaded = co_await AppContext::of(this).api->teams().getTeamMeeting(_teamId, _meetingId);
    if (_focus) segment = focusedSegment(*loaded, *_focus);
  } catch (const ApiError&) { loaded.reset(); } catch (const std::invalid_argument&) {
    loaded.reset();  // a focus whose index is not a whole number
  }
  if (!loaded) {
    _state.loadError = l10n(this)->couldNotLoadThisMeeting();
    refresh();
    co_return;
  }
  _state.highlight = segment;
  _state.meeting = std::move(loaded);
  // Reads the meeting from _state, because `loaded` has been moved from. The rows must be in the
  // model before the index of the highlighted one is asked for below.
  _segments->setSegments(*_state.meeting, _state.highlight);
  // Follows the wish for a focus, not the highlight: a page opened for a task shows the transcript
  // even if no segment is highlighted.
  _tabs->setCurrentIndex(_focus ? 1 : 0);
  refresh();
  if (_state.highlight) {
    // Scrolled once the list knows its width (and so the rows their heights).
    const QModelIndex row = _segments->index(int(*_state.highlight));
    // The view is the timer's context object, so the call is dropped if the view is destroyed
    // before the event loop gets to it.
    QTimer::singleShot(0, _transcript, [this, row] { _transcript->scrollTo(row, QAbstractItemView::PositionAtTop); });
  }
}

// Fills the title and the minutes only; the transcript's model is filled by _load().
void TeamMeetingScreen::refresh() {
  if (!_state.meeting) {
    showStatus(_body, _status, _state.loadError);
    return;
  }
  const auto texts = l10n(this);
  _body->setCurrentIndex(1);
  if (hasFocus()) _tabs->bar()->setFocus(Qt::OtherFocusReason);  // the keyboard starts on the loaded page's tabs
  const qv::Meeting& meeting = *_state.meeting;
  _bar->setTitle(meeting.title.value_or(texts->meetingFallbackTitle()));
  while (QLayoutItem* item = _minutes->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // A meeting without minutes is treated as one with empty minutes, so the code below needs no
  // special case.
  const qv::Minutes minutes = meeting.minutes.value_or(qv::Minutes());
  const auto section = [this](const QString& label) {
    auto* heading = ui::label(label.toUpper(), ui::TextStyle::LabelMedium);
    ui::setTextColor(heading, ui::ColorRole::Accent);
    heading->setContentsMargins(m::none, kTeamHeadingTop, m::none, m::lineGap);
    _minutes->addWidget(heading);
  };
  // The dot is aligned to the top so that it stays beside the first line when the text wraps, and
  // the text's stretch of 1 gives it the rest of the width.
  const auto bullet = [this](const QString& text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(m::textGap);
    auto* dot = ui::label(QStringLiteral("•"), ui::TextStyle::BodyMedium);
    ui::setTextColor(dot, ui::ColorRole::Outline);
    row->addWidget(dot, 0, Qt::AlignTop);
    auto* line = ui::label(text, ui::TextStyle::BodyMedium);
    line->setWordWrap(true);
    row->addWidget(line, 1);
    _minutes->addLayout(row);
  };
  // The summary's heading is always there, while the sections below get theirs only when they have
  // entries.
  section(texts->sectionSummary());
  auto* summaryText = ui::label(minutes.summary, ui::TextStyle::BodyLarge);
  summaryText->setWordWrap(true);
  _minutes->addWidget(summaryText);
  if (!minutes.keyPoints.isEmpty()) section(texts->sectionKeyTakeaways());
  for (const QString& point : minutes.keyPoints) bullet(point);
  if (!minutes.decisions.isEmpty()) section(texts->sectionDecisions());
  for (const QString& decision : minutes.decisions) bullet(decision);
  if (!minutes.actionItems.isEmpty()) section(texts->sectionActionItems());
  for (const qv::ActionItem& item : minutes.actionItems) bullet(teamActionItemLine(*texts, item, meeting.speakerNames));
  // Takes up the spare height, so that short minutes stay at the top instead of spreading over the
  // page.
  _minutes->addStretch();
}

QCoro::Task<> openTeamDetailScreen(Navigator* navigator, QString teamId) {
  co_await navigator->push(new TeamDetailScreen(teamId));
}

QCoro::Task<> openTeamMeetingScreen(Navigator* navigator, QString teamId, QString meetingId,
                                    std::optional<TeamTaskFocus> focus) {
  co_await navigator->push(new TeamMeetingScreen(teamId, meetingId, focus));
}
