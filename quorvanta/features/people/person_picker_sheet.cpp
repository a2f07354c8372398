/*
 * Lets the user name somebody from a bottom sheet, by picking a listed person, taking a suggested
 * name or typing one. Each change of the text redraws the rows at once and starts a search, whose
 * answer redraws them again. refresh and _choose both build the table with pickerRows from the
 * same text, suggestion and people, so a row's action, its index in that table, means the same
 * entry in both. _choose and _submit end in _close, which hands the answer to the surrounding
 * sheet and so to the waiting showPersonPicker.
 */
#include "features/people/person_picker_sheet.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/people/people_model.h"
#include "features/people/person_rows.h"
#include "l10n/l10n.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {
// The action of the "no one" row; the other rows' actions index the table of pickerRows.
constexpr int kNoOneAction = std::numeric_limits<int>::max();
}  // namespace

// The strings are taken by value because the coroutine outlives the call's arguments: it is
// suspended until the sheet closes.
QCoro::Task<std::optional<PersonChoice>> showPersonPicker(QWidget* anchor, QString title, QString initial,
                                                          std::optional<QString> suggestion,
                                                          std::optional<QString> noOne) {
  auto* sheet = new ui::ResultSheet<PersonChoice>(anchor);
  sheet->setShowDragHandle(true);
  auto* content =
      new PersonPickerSheet(std::move(title), std::move(initial), std::move(suggestion), std::move(noOne));
  sheet->setContent(content);
  sheet->setInitialFocus(content->field()->lineEdit());
  // The list may take most of the window; beyond that it scrolls under the search field.
  if (QWidget* window = anchor->window()) content->list()->setMaximumHeight(window->height() * 3 / 5);
  co_return co_await sheet->exec();
}

PersonPickerSheet::PersonPickerSheet(QString title, QString initial, std::optional<QString> suggestion,
                                     std::optional<QString> noOne, QWidget* parent)
    : QWidget(parent) {
  _state.title = std::move(title);
  _state.suggestion = std::move(suggestion);
  _state.noOne = std::move(noOne);
  const auto l10n = AppLocalizations::of(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::none, m::none, m::none, m::itemGap);
  column->setSpacing(m::itemGap);
  auto* header = new QVBoxLayout;
  header->setContentsMargins(m::symmetric(m::sheetPadding, m::none));
  header->setSpacing(m::rowGap);
  header->addWidget(ui::label(_state.title, ui::TextStyle::TitleMedium));
  _c = new ui::TextField(l10n->searchOrTypeName());
  _c->setLeadingIcon(ui::Icon::Search);
  // Set before textChanged is connected, so the initial text does not start a search of its own;
  // the constructor's last lines do the first drawing and search.
  _c->setText(initial);
  header->addWidget(_c);
  column->addLayout(header);
  _list = new PersonRowsView;
  _list->setFitToRows(true);
  _list->setAccessibleName(ui::spokenText(_state.title));  // the title isolates the speaker's label on screen only
  column->addWidget(_list);

  _c->lineEdit()->installEventFilter(this);

  // The rows depend on the text itself as well as on the answer, so they are redrawn without
  // waiting for the service. There is no delay between searches here; searchSeq sorts out
  // overlapping ones.
  connect(_c, &ui::TextField::textChanged, this, [this] {
    refresh();
    spawn(_search());
  });
  connect(_c, &ui::TextField::submitted, this, &PersonPickerSheet::_submit);
  connect(_list, &PersonRowsView::chosen, this, &PersonPickerSheet::_choose);
  refresh();
  spawn(_search());
}

// Takes a plain Down key press in the field's editor and moves to the first enabled row. Other
// keys, Down with a modifier, and a list without an enabled row go on to the default handling.
// Returning true keeps the key from the editor.
bool PersonPickerSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _c->lineEdit() || event->type() != QEvent::KeyPress ||
      static_cast<QKeyEvent*>(event)->key() != Qt::Key_Down || static_cast<QKeyEvent*>(event)->modifiers())
    return QWidget::eventFilter(watched, event);
  const QAbstractItemModel* rows = _list->model();
  for (int row = 0; row < rows->rowCount(); ++row) {
    const QModelIndex index = rows->index(row, 0);
    if (!(index.flags() & Qt::ItemIsEnabled)) continue;  // the note of an empty list is no stop
    _list->setFocus(Qt::TabFocusReason);
    _list->setCurrentIndex(index);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

BoundTask<> PersonPickerSheet::_search() {
  // Counted up before the wait, so a call that resumes can tell whether a newer one has begun.
  const int seq = ++_state.searchSeq;
  auto people = co_await attempt(AppContext::of(this).api->people().listPeople(_c->text().trimmed()));
  // A later search has been started meanwhile: its answer is the one to show.
  if (seq != _state.searchSeq) co_return;
  if (people) {
    _state.people = std::move(*people);
    _state.searchError.reset();
  } else {
    // The people of the last successful search stay in place, so the list remains usable beneath
    // the error.
    _state.searchError = AppLocalizations::of(this)->peoplePickerCouldNotLoad();
  }
  refresh();
}

void PersonPickerSheet::refresh() {
  const auto l10n = AppLocalizations::of(this);
  _c->setErrorText(_state.searchError.value_or(QString()));
  QList<PersonRow> rows;
  // This row stands outside the table of pickerRows. With it, table entry 0 is the list's second
  // row but still has action 0, which is why choices go by action and not by row number.
  if (_state.noOne) {
    PersonRow row;
    row.title = *_state.noOne;
    row.lead = PersonRow::Lead::Icon;
    row.icon = ui::Icon::Close;
    row.action = kNoOneAction;
    rows.append(row);
  }
  const auto table = pickerRows(_c->text(), _state.suggestion, _state.people, *l10n);
  for (int i = 0; i < table.size(); ++i) {
    const PickerRow& entry = table[i];
    PersonRow row;
    row.title = entry.title;
    row.subtitle = entry.subtitle;
    row.action = i;
    switch (entry.kind) {
      case PickerRow::Kind::Suggestion:
        row.tinted = true;
        row.lead = PersonRow::Lead::Icon;
        row.icon = ui::Icon::Mic;
        row.iconTinted = false;
        break;
      case PickerRow::Kind::TypedName:
        row.lead = PersonRow::Lead::Icon;
        row.icon = ui::Icon::Person;
        row.iconAdd = true;
        break;
      case PickerRow::Kind::Person:
        row.lead = PersonRow::Lead::Initial;
        row.initial = avatarInitial(entry.title);
        break;
      case PickerRow::Kind::Empty:
        row.kind = PersonRow::Kind::Note;
        // A negative action makes the model report the row as disabled, so the Down key passes
        // over it.
        row.action = -1;
        break;
    }
    rows.append(row);
  }
  _list->setRows(rows);
}

void PersonPickerSheet::_choose(int action) {
  if (action == kNoOneAction) {
    _close({QString(), std::nullopt, true});
    return;
  }
  const auto l10n = AppLocalizations::of(this);
  // Every change of the text or the people is followed by refresh, so the table built here matches
  // the rows on screen.
  const auto table = pickerRows(_c->text(), _state.suggestion, _state.people, *l10n);
  if (action < 0 || action >= table.size()) return;
  const PickerRow& entry = table[action];
  switch (entry.kind) {
    case PickerRow::Kind::Suggestion: _close({*_state.suggestion, std::nullopt}); break;
    case PickerRow::Kind::TypedName: _close({_c->text().trimmed(), std::nullopt}); break;
    case PickerRow::Kind::Person: {
      // Two indexes meet here: action points into the table, entry.person into the people list.
      const qv::Person& person = (*_state.people)[entry.person];
      _close({person.name, person.id});
      break;
    }
    case PickerRow::Kind::Empty: break;
  }
}

// Enter answers with the typed name and no id, even when a listed person has the same name. With
// nothing but spaces in the field the sheet stays open.
void PersonPickerSheet::_submit() {
  const QString typed = _c->text().trimmed();
  if (typed.isEmpty()) return;
  _close({typed, std::nullopt});
}

void PersonPickerSheet::_close(const PersonChoice& choice) {
  // The cast gives null when the widget is not inside a sheet with this result type; the choice
  // then goes nowhere.
  if (auto* layer = dynamic_cast<ui::ResultSheet<PersonChoice>*>(ui::Overlay::containing(this))) layer->done(choice);
}
