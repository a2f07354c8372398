/*
 * Shows one person's page from a single state struct. A load fills that struct from the people
 * service, and a refresh rebuilds the title, the rows and the centred ring or failure text from
 * it, so every load ends in a refresh. Each task or meeting row carries an index into a list of
 * meeting ids that is rebuilt with the rows. A tap looks the id up there, opens that meeting and
 * loads the person again once it closes.
 */
#include "features/people/person_screen.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "core/json_util.h"
#include "features/app_context.h"
#include "features/people/centre_overlay.h"
#include "features/people/person_actions_sheet.h"
#include "features/people/person_rows.h"
#include "features/routes.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// What the page says when the service did not give the person: the catalogue's text for a
// connection that failed, else its own (never the service's raw text, which may be long, technical
// and in another language).
QString loadFailureText(const ApiError& error, const AppLocalizations& l10n) {
  return error.kind == ErrorKind::network ? l10n.networkError() : l10n.couldNotLoadPersonPull();
}

// The rows' tap actions: the meeting to open, by number.
int meetingAction(QStringList& rowMeetings, const QString& meetingId) {
  // The number is the id's place in the list, so the first row gets 0 and the third gets 2; none
  // collides with -1, which marks a row as not tappable. A meeting that several rows point to is
  // appended once for each of them.
  rowMeetings.append(meetingId);
  return int(rowMeetings.size()) - 1;
}

}  // namespace

QCoro::Task<> openPersonScreen(Navigator* navigator, QString personId, std::optional<QString> initialName) {
  co_await navigator->push(new PersonScreen(std::move(personId), std::move(initialName)));
}

PersonScreen::PersonScreen(QString personId, std::optional<QString> initialName, QWidget* parent) : Page(parent) {
  _state.personId = std::move(personId);
  _state.initialName = std::move(initialName);
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, _state.initialName.value_or(texts->personFallback()),
                                            backButtonTooltip(*texts), m::formColumn);
  _bar = frame.bar;
  _list = new PersonRowsView;
  _refresh = new ui::RefreshArea(_list);
  _refresh->setOnRefresh([this]() -> QCoro::Task<> {
    // The first load has no pull to refresh until it has answered.
    if (_state.loaded || _state.loadError) co_await _load();
  });
  frame.body->addWidget(_refresh);
  auto* centre = new CentreOverlay(_list->viewport());
  _centre = centre;
  _ring = centre->ring();
  _centreText = centre->text();
  connect(_list, &PersonRowsView::chosen, this, &PersonScreen::_onRow);
  setFirstFocus(_list);
  // This has to follow the creation of the bar, list, refresh area and centre widgets, all of
  // which it uses without a null check. Run before the load, it puts up the ring and the
  // provisional title.
  refresh();
  spawn(_load());
}

// State is replaced only after the answer has arrived, so a failed request keeps the person and
// lists of the last good load. `loaded` is not cleared on failure: a first failure shows the
// centred text, a later one an error row under the header.
BoundTask<> PersonScreen::_load() {
  try {
    qv::PersonOverview overview = co_await AppContext::of(this).api->people().getPersonOverview(_state.personId);
    _state.person = makePerson(overview.person);
    _state.meetings = std::move(overview.meetings);
    _state.openTasks = std::move(overview.openTasks);
    _state.doneTasks = std::move(overview.doneTasks);
    _state.loaded = true;
    _state.loadError.reset();
  } catch (const ApiError& error) { _state.loadError = loadFailureText(error, *AppLocalizations::of(this)); }
  refresh();
}

void PersonScreen::refresh() {
  const auto l10n = AppLocalizations::of(this);
  if (_state.person)
    _bar->setTitle((*_state.person)->name);
  else
    _bar->setTitle(_state.initialName.value_or(l10n->personFallback()));
  _list->setAccessibleName(_bar->title());  // the list is all about this person
  // A refresh runs after every load, so the flag keeps a second edit button from being added to
  // the bar. The button waits for a person because the edit sheet needs one.
  if (_state.person && !_state.editShown) {
    _state.editShown = true;
    connect(_bar->addAction(ui::Icon::Edit, l10n->editPerson()), &QAbstractButton::clicked, this,
            [this] { spawn(_editPerson()); });
  }

  // Cleared together with the rows, since their action numbers index this list; leftover ids would
  // make new rows open the wrong meetings.
  _state.rowMeetings.clear();
  QList<PersonRow> rows;
  if (_state.loaded && _state.person) {
    const qv::Person& person = **_state.person;
    PersonRow header;
    header.kind = PersonRow::Kind::Header;
    header.lead = PersonRow::Lead::Initial;
    header.initial = avatarInitial(person.name);
    header.title = person.name;
    header.subtitle = person.email;
    header.subtitleMuted = true;
    QStringList line{personMetLine(person.meetCount)};
    if (const auto together = personTimeTogether(_state.meetings)) line << *together;
    header.detail = joinIsolated(line, u" · ");
    rows.append(header);
    if (_state.loadError) rows.append({.kind = PersonRow::Kind::Error, .title = *_state.loadError});

    rows.append({.kind = PersonRow::Kind::Section, .title = l10n->sectionOpenTasks()});
    if (_state.openTasks.isEmpty()) rows.append({.kind = PersonRow::Kind::Note, .title = l10n->noOpenTasksShort()});
    for (const auto& task : _state.openTasks) {
      PersonRow row;
      row.title = task.task.value_or(QString());
      row.subtitle = personTaskLine(task.due, task.meetingTitle);
      row.subtitleLines = 2;
      row.chevron = true;
      // Numbering runs on through the sections: with two open tasks, one delivered task and one
      // meeting, the rows get 0 and 1, then 2, then 3.
      row.action = meetingAction(_state.rowMeetings, task.meetingId);
      rows.append(row);
    }
    // An empty delivered section is left out altogether, while the other two keep their heading
    // and show a note.
    if (!_state.doneTasks.isEmpty()) {
      rows.append({.kind = PersonRow::Kind::Section, .title = l10n->sectionDelivered()});
      for (const auto& task : _state.doneTasks) {
        PersonRow row;
        row.lead = PersonRow::Lead::Icon;
        row.icon = ui::Icon::CheckCircle;
        row.iconTinted = false;
        row.title = task.task.value_or(QString());
        row.titleMuted = true;
        row.subtitle = task.meetingTitle.value_or(QString());
        row.action = meetingAction(_state.rowMeetings, task.meetingId);
        rows.append(row);
      }
    }
    rows.append({.kind = PersonRow::Kind::Section, .title = l10n->sectionMeetingsTogether()});
    if (_state.meetings.isEmpty()) rows.append({.kind = PersonRow::Kind::Note, .title = l10n->noMeetingsYet()});
    for (const auto& meeting : _state.meetings) {
      PersonRow row;
      row.lead = PersonRow::Lead::Icon;
      row.icon = ui::Icon::Document;
      row.title = meeting.title.value_or(l10n->meetingFallbackTitle());
      row.subtitle = personMeetingLine(meeting.startedAt, meeting.durationSec, l10n->localeName);
      row.action = meetingAction(_state.rowMeetings, meeting.id);
      rows.append(row);
    }
  }
  _list->setRows(rows);
  // The ring stands for a first load still on its way: either a success or a failure hides it.
  _ring->setVisible(!_state.loaded && !_state.loadError);
  _centreText->setVisible(!_state.loaded && _state.loadError);
  _centreText->setText(_state.loadError.value_or(QString()));
  // The failure's text asks for a pull; a button under it retries as well (before the first answer
  // only: a failed reload leaves the rows on screen, and F5 and a pull still retry).
  _refresh->offerRetry(!_state.loaded && _state.loadError ? l10n->retryAction() : QString(), _centreText);
  _centre->setVisible(!_state.loaded);
}

void PersonScreen::_onRow(int action) {
  // Keeps -1 and any number beyond the current rows from indexing the list.
  if (action < 0 || action >= _state.rowMeetings.size()) return;
  spawn(_openMeeting(_state.rowMeetings[action]));
}

// The id is taken by value because a refresh clears the list it came from, which can happen while
// this coroutine is suspended.
BoundTask<> PersonScreen::_openMeeting(QString meetingId) {
  Navigator* navigator = Navigator::of(this);
  // The pointer turns null if the widget is destroyed while the meeting is open, hence the check
  // before focus is given back.
  QPointer<QWidget> from = QApplication::focusWidget();  // the keyboard comes back to it
  if (navigator) co_await Routes::of(this).openMeeting(navigator, meetingId, {});
  if (from) from->setFocus(Qt::OtherFocusReason);
  // Loads again because the meeting's title or tasks may have changed while it was open.
  co_await _load();
}

BoundTask<> PersonScreen::_editPerson() {
  if (!_state.person) co_return;
  // The sheet runs its actions only while this screen is there.
  co_await showPersonActions(this, *_state.person, [this] { return _load(); });
}
