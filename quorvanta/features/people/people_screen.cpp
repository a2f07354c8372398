/*
 * Shows a searchable list of people and keeps it in step with the service. A pause in typing,
 * Enter, the retry button and a pull all end in _search, which stores the people or an error text
 * in _state and then calls refresh. refresh draws the list, the error line and the centre overlay
 * from _state and the field's text, so state must be written before it runs. Each row carries its
 * index into _state.people as its action, and the chosen and held handlers turn that index back
 * into a shared record.
 */
#include "features/people/people_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/people/centre_overlay.h"
#include "features/people/person_actions_sheet.h"
#include "features/people/person_rows.h"
#include "features/people/person_screen.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

QCoro::Task<> openPeopleScreen(Navigator* navigator) { co_await navigator->push(new PeopleScreen); }

PeopleScreen::PeopleScreen(QWidget* parent) : Page(parent) {
  const auto l10n = AppLocalizations::of(this);
  const ui::PageFrame frame = ui::pageFrame(this, l10n->peopleTitle(), backButtonTooltip(*l10n), m::formColumn);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::none);
  auto* top = new QVBoxLayout;
  top->setContentsMargins(m::pagePadding, m::tightGap, m::pagePadding, m::itemGap);
  top->setSpacing(m::smallGap);
  _searchController = new ui::TextField(l10n->searchPeopleHint());
  _searchController->setLeadingIcon(ui::Icon::Search);
  top->addWidget(_searchController);
  _error = ui::label(QString(), ui::TextStyle::BodySmall);
  _error->setWordWrap(true);
  ui::setTextColor(_error, ui::ColorRole::Error);
  // The failure's text asks for a pull; the button beside it retries as well.
  auto* errorLine = new QHBoxLayout;
  errorLine->addWidget(_error, 1);
  _retry = new ui::Button(l10n->retryAction(), ui::Button::Variant::Text);
  _retry->setIcon(ui::Icon::Refresh);
  // _refresh is still null at this point; the lambda reads the member at the click, after the
  // constructor has set it.
  connect(_retry, &QAbstractButton::clicked, this, [this] { spawn(_refresh->refresh()); });
  errorLine->addWidget(_retry, 0, Qt::AlignVCenter);
  top->addLayout(errorLine);
  column->addLayout(top);

  _list = new PersonRowsView;
  _list->setAccessibleName(l10n->peopleTitle());
  _refresh = new ui::RefreshArea(_list);
  _refresh->setOnRefresh([this]() -> QCoro::Task<> { co_await _search(); });
  column->addWidget(_refresh, 1);
  frame.body->addWidget(content);
  _centre = new CentreOverlay(_list->viewport());
  // The member is declared as a plain QWidget, hence the casts to reach the overlay's ring and
  // text.
  _ring = static_cast<CentreOverlay*>(_centre)->ring();
  _centreText = static_cast<CentreOverlay*>(_centre)->text();

  _searchDebounce = new QTimer(this);
  _searchDebounce->setSingleShot(true);
  _searchDebounce->setInterval(kSearchDelayMs);
  connect(_searchDebounce, &QTimer::timeout, this, [this] { spawn(_search()); });
  connect(_searchController, &ui::TextField::textChanged, this, &PeopleScreen::_queued);
  connect(_searchController, &ui::TextField::submitted, this, [this] { spawn(_search()); });
  connect(_list, &PersonRowsView::chosen, this, [this](int i) {
    // The coroutine takes its own PersonRef, so the record stays alive when a later search
    // replaces the list.
    if (_state.people && i < _state.people->size()) spawn(_openPerson((*_state.people)[i]));
  });
  connect(_list, &PersonRowsView::held, this, [this](int i) {
    if (_state.people && i < _state.people->size()) spawn(_personActions((*_state.people)[i]));
  });
  setFirstFocus(_searchController->lineEdit());
  // Draws the state before the first answer: people is unset, so the ring shows.
  refresh();
  spawn(_search());
}

PeopleScreen::~PeopleScreen() { _searchDebounce->stop(); }

// Starting a running timer restarts it: keystrokes at 0, 200 and 400 ms give one search, at 700
// ms.
void PeopleScreen::_queued() { _searchDebounce->start(); }

BoundTask<> PeopleScreen::_search() {
  // The number is taken before the wait and compared after it. If searches 1 and 2 are under way
  // and 1 answers last, 1 no longer equals searchSeq and its result is dropped, whether people or
  // an error.
  const int seq = ++_state.searchSeq;
  const auto answer =
      co_await attempt(AppContext::of(this).api->people().listPeople(_searchController->text().trimmed()));
  // A later search has been started meanwhile: its answer is the one to show.
  if (seq != _state.searchSeq) co_return;
  if (answer) {
    QList<PersonRef> people;
    for (const auto& person : *answer) people.append(makePerson(person));
    _state.people = std::move(people);
    _state.searchError.reset();
  } else {
    // people is left as it was, so an earlier list stays visible below the error.
    _state.searchError = AppLocalizations::of(this)->peopleCouldNotLoadPull();
  }
  refresh();
}

void PeopleScreen::refresh() {
  const auto l10n = AppLocalizations::of(this);
  _error->setText(_state.searchError.value_or(QString()));
  _error->setVisible(_state.searchError.has_value());
  _retry->setVisible(_state.searchError.has_value());
  QList<PersonRow> rows;
  if (_state.people) {
    for (int i = 0; i < _state.people->size(); ++i) {
      const qv::Person& person = *(*_state.people)[i];
      PersonRow row;
      row.lead = PersonRow::Lead::Initial;
      row.initial = avatarInitial(person.name);
      row.title = person.name;
      row.subtitle = person.email.isEmpty() ? l10n->noEmailYet() : person.email;
      row.subtitleItalic = row.subtitleMuted = person.email.isEmpty();
      if (person.meetCount > 0) row.trailing = l10n->metTimes(person.meetCount);
      row.chevron = true;
      row.action = i;
      rows.append(row);
    }
  }
  _list->setRows(rows);
  _ring->setVisible(!_state.people);
  // An unset list means no answer yet and shows the ring; an empty one means an answer without
  // people and shows the text. With rows to show, the whole overlay is hidden.
  const bool empty = _state.people && _state.people->isEmpty();
  _centreText->setVisible(empty);
  if (empty)
    _centreText->setText(_searchController->text().trimmed().isEmpty() ? l10n->peopleEmptyBody()
                                                                       : l10n->noOneMatchesSearch());
  _centre->setVisible(!_state.people || empty);
}

BoundTask<> PeopleScreen::_openPerson(PersonRef person) {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  // A QPointer, because the widget may be destroyed while the person's page is open; it then reads
  // as null.
  QPointer<QWidget> from = QApplication::focusWidget();  // the keyboard comes back to it
  co_await openPersonScreen(navigator, person->id, person->name);
  if (from) from->setFocus(Qt::OtherFocusReason);
  // Reloads the list, since the person may have changed while the page was open.
  co_await _search();
}

// fixPersonName does not touch the record's name, so the search handed over here is what brings a
// new name into the list.
BoundTask<> PeopleScreen::_personActions(PersonRef person) {
  // The sheet runs its actions only while this screen is there.
  co_await showPersonActions(this, person, [this] { return _search(); });
}
