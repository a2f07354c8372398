#include "features/people/person_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/json_util.h"
#include "features/people/centre_overlay.h"
#include "features/people/meeting_link.h"
#include "features/people/person_actions_sheet.h"
#include "features/people/person_rows.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"

namespace {

// What the page says when the service did not give the person: the catalogue's text for a
// connection that failed, else its own (never the service's raw text, which may be long, technical
// and in another language).
QString loadFailureText(const ApiException& error, const AppLocalizations& l10n) {
  return error.statusCode ? l10n.couldNotLoadPersonPull() : l10n.networkError();
}

// The rows' tap actions: the meeting to open, by number.
int meetingAction(QStringList& rowMeetings, const QString& meetingId) {
  rowMeetings.append(meetingId);
  return int(rowMeetings.size()) - 1;
}

}  // namespace

QCoro::Task<> openPersonScreen(Navigator* navigator, QString personId, std::optional<QString> initialName) {
  co_await navigator->push(new PersonScreen(std::move(personId), std::move(initialName)));
}

PersonScreen::PersonScreen(QString personId, std::optional<QString> initialName, QWidget* parent)
    : Page(parent), _personId(std::move(personId)), _initialName(std::move(initialName)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _bar = new ui::AppBar;
  connect(_bar->setLeading(ui::Icon::ArrowBack, backButtonTooltip(*l10n(this))), &QAbstractButton::clicked, this,
          [this] { finish(); });
  column->addWidget(_bar);
  _list = new PersonRowsView;
  _list->setMaxContentWidth(kPeopleContentMaxWidth);
  _refresh = new ui::RefreshArea(_list);
  _refresh->setOnRefresh([self = QPointer(this)]() -> QCoro::Task<> {
    // The first load has no pull to refresh until it has answered.
    if (self && (self->_loaded || self->_loadError)) co_await self->_load();
  });
  column->addWidget(_refresh, 1);
  auto* centre = new CentreOverlay(_list->viewport());
  _centre = centre;
  _ring = centre->ring();
  _centreText = centre->text();
  connect(_list, &PersonRowsView::chosen, this, &PersonScreen::_onRow);
  setFocusProxy(_list);
  refresh();
  spawn(_load());
}

QCoro::Task<> PersonScreen::_load() {
  QPointer self = this;
  try {
    PersonOverview overview = co_await Api::instance().getPersonOverview(_personId);
    if (!mounted(self)) co_return;
    _person = makePerson(overview.person);
    _meetings = std::move(overview.meetings);
    _openTasks = std::move(overview.openTasks);
    _doneTasks = std::move(overview.doneTasks);
    _loaded = true;
    _loadError.reset();
  } catch (const ApiException& error) {
    if (!mounted(self)) co_return;
    _loadError = loadFailureText(error, *AppLocalizations::of(this));
  } catch (const JsonTypeError&) {
    // An answer of the wrong shape.
    if (!mounted(self)) co_return;
    _loadError = AppLocalizations::of(this)->couldNotLoadPersonPull();
  }
  refresh();
}

void PersonScreen::refresh() {
  const auto l10n = AppLocalizations::of(this);
  if (_person)
    _bar->setTitle((*_person)->name);
  else
    _bar->setTitle(_initialName.value_or(l10n->personFallback()));
  _list->setAccessibleName(_bar->title());  // the list is all about this person
  if (_person && !_editShown) {
    _editShown = true;
    connect(_bar->addAction(ui::Icon::Edit, l10n->editPerson()), &QAbstractButton::clicked, this,
            [this] { spawn(_editPerson()); });
  }

  _rowMeetings.clear();
  QList<PersonRow> rows;
  if (_loaded && _person) {
    const Person& person = **_person;
    PersonRow header;
    header.kind = PersonRow::Kind::Header;
    header.lead = PersonRow::Lead::Initial;
    header.initial = avatarInitial(person.name);
    header.title = person.name;
    header.subtitle = person.email;
    header.subtitleMuted = true;
    QStringList line{personMetLine(person.meetCount)};
    if (const auto together = personTimeTogether(_meetings)) line << *together;
    header.detail = joinIsolated(line, u" · ");
    rows.append(header);
    if (_loadError) rows.append({.kind = PersonRow::Kind::Error, .title = *_loadError});

    rows.append({.kind = PersonRow::Kind::Section, .title = l10n->sectionOpenTasks()});
    if (_openTasks.isEmpty()) rows.append({.kind = PersonRow::Kind::Note, .title = l10n->noOpenTasksShort()});
    for (const auto& task : _openTasks) {
      PersonRow row;
      row.title = task.task.value_or(QString());
      row.subtitle = personTaskLine(task.due, task.meetingTitle);
      row.subtitleLines = 2;
      row.chevron = true;
      row.action = meetingAction(_rowMeetings, task.meetingId);
      rows.append(row);
    }
    if (!_doneTasks.isEmpty()) {
      rows.append({.kind = PersonRow::Kind::Section, .title = l10n->sectionDelivered()});
      for (const auto& task : _doneTasks) {
        PersonRow row;
        row.lead = PersonRow::Lead::Icon;
        row.icon = ui::Icon::CheckCircle;
        row.iconTinted = false;
        row.title = task.task.value_or(QString());
        row.titleMuted = true;
        row.subtitle = task.meetingTitle.value_or(QString());
        row.action = meetingAction(_rowMeetings, task.meetingId);
        rows.append(row);
      }
    }
    rows.append({.kind = PersonRow::Kind::Section, .title = l10n->sectionMeetingsTogether()});
    if (_meetings.isEmpty()) rows.append({.kind = PersonRow::Kind::Note, .title = l10n->noMeetingsYet()});
    for (const auto& meeting : _meetings) {
      PersonRow row;
      row.lead = PersonRow::Lead::Icon;
      row.icon = ui::Icon::Document;
      row.title = meeting.title.value_or(l10n->meetingFallbackTitle());
      row.subtitle = personMeetingLine(meeting.startedAt, meeting.durationSec, l10n->localeName);
      row.action = meetingAction(_rowMeetings, meeting.id);
      rows.append(row);
    }
  }
  _list->setRows(rows);
  _ring->setVisible(!_loaded && !_loadError);
  _centreText->setVisible(!_loaded && _loadError);
  _centreText->setText(_loadError.value_or(QString()));
  _centre->setVisible(!_loaded);
}

void PersonScreen::_onRow(int action) {
  if (action < 0 || action >= _rowMeetings.size()) return;
  spawn(_openMeeting(_rowMeetings[action]));
}

QCoro::Task<> PersonScreen::_openMeeting(QString meetingId) {
  QPointer self = this;
  Navigator* navigator = Navigator::of(this);
  QPointer<QWidget> from = QApplication::focusWidget();  // the keyboard comes back to it
  co_await openMeetingPage(navigator, meetingId);
  if (!mounted(self)) co_return;
  if (from) from->setFocus(Qt::OtherFocusReason);
  co_await _load();
}

QCoro::Task<> PersonScreen::_editPerson() {
  if (!_person) co_return;
  QPointer self = this;
  PersonAction onChanged = [self]() -> QCoro::Task<> {
    if (self) co_await self->_load();
  };
  co_await showPersonActions(this, *_person, onChanged);
}

void PersonScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    finish();
    return;
  }
  Page::keyPressEvent(event);
}
