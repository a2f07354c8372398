#include "features/meeting/edit/edit_minutes_screen.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "api/api.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/meeting/meeting_fields.h"
#include "features/people/person_picker_sheet.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

// An action item's owner and due side by side: the owner takes its name's width as long as the
// due field keeps the width it asks for, or at least half the row; a longer name is cut (the chip
// elides it), so a long name never squeezes the due to nothing.
class OwnerDueRow : public QWidget {
 public:
  OwnerDueRow(QWidget* owner, QWidget* due) : _owner(owner), _due(due) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(m::noMargins);
    layout->setSpacing(m::itemGap);
    layout->addWidget(owner);
    layout->addWidget(due, 1);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    const int room = std::max(width() - m::itemGap, 0);
    const int half = room / 2;
    _owner->setMaximumWidth(std::max(half, room - _due->sizeHint().width()));
    QWidget::resizeEvent(event);
  }

 private:
  QWidget* _owner;
  QWidget* _due;
};

// A row's delete mark is read with the row it deletes, as the other lists name theirs: "Delete"
// and the row's text, or its section while the row is blank. Its tooltip stays "Delete".
QString rowDeleteName(const QString& deleteWord, const QString& section, const QString& text) {
  const QString row = text.simplified();
  return deleteWord + QLatin1Char(' ') + (row.isEmpty() ? section : row);
}

}  // namespace

QCoro::Task<std::optional<qv::Minutes>> openEditMinutesScreen(Navigator* navigator, QString meetingId,
                                                              qv::Minutes minutes,
                                                              QMap<QString, QString> speakerNames) {
  auto* screen = new EditMinutesScreen(std::move(meetingId), minutes, std::move(speakerNames));
  co_return co_await navigator->push(screen);
}

EditMinutesScreen::EditMinutesScreen(QString meetingId, const qv::Minutes& minutes, QMap<QString, QString> speakerNames,
                                     QWidget* parent)
    : ResultPage<qv::Minutes>(parent) {
  _state.meetingId = std::move(meetingId);
  _state.speakerNames = std::move(speakerNames);
  _state.today = QDate::currentDate();
  _state.start = minutesDraft(minutes, _state.today);
  _state.draft = _state.start;
  const auto l10n = AppLocalizations::of(this);
  const ui::PageFrame frame =
      ui::pageFrame(this, l10n->editMinutes(), backButtonTooltip(*l10n), m::formColumn, [this] { spawn(_leave()); });
  _saveButton = new ui::Button(l10n->save(), ui::Button::Variant::Text);
  _saveButton->setTextWeight(m::bold);
  _saveButton->setAccessibleName(l10n->save());
  frame.bar->addWidget(_saveButton);
  connect(_saveButton, &ui::Button::clicked, this, [this] { spawn(_save()); });

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(m::sides(m::pagePadding, m::pageTop, m::pageEnd));
  column->setSpacing(m::itemGap);
  column->addWidget(sectionHeader(l10n->sectionSummary()));
  _summary = multiLineField({});
  _summary->setPlainText(_state.draft.summary);
  _summary->setAccessibleName(l10n->sectionSummary());
  connect(_summary, &QPlainTextEdit::textChanged, this, [this] { _state.draft.summary = _summary->toPlainText(); });
  column->addWidget(_summary);

  const auto section = [&](const QString& title, std::function<void()> onAdd) {
    column->addSpacing(m::rowGap);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(m::itemGap);
    column->addWidget(_sectionLabel(title, rows, std::move(onAdd)));
    column->addLayout(rows);
    return rows;
  };
  _keyPointRows = section(l10n->sectionKeyTakeaways(), [this] { _state.draft.keyPoints.append(QString()); });
  _decisionRows = section(l10n->sectionDecisions(), [this] { _state.draft.decisions.append(QString()); });
  _actionRows = section(l10n->sectionActionItems(), [this] { _state.draft.actions.append(ActionDraft{}); });
  column->addStretch(1);
  _scroll = ui::centredScroll(body);
  _scroll->setFocusPolicy(Qt::NoFocus);  // every field is a stop of its own and scrolls into view
  frame.body->addWidget(_scroll);
  // A row just added gets its place when the layouts next run; the page has grown (its range
  // changes) before that place is final, so the scroll to it waits one turn of the event loop.
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this] { QMetaObject::invokeMethod(this, &EditMinutesScreen::_revealAdded, Qt::QueuedConnection); });

  _rebuildLists();
  refresh();
  setFirstFocus(_summary);  // the editor opens on its first field
}

QWidget* EditMinutesScreen::_sectionLabel(const QString& text, QVBoxLayout* rows, std::function<void()> onAdd) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(m::noMargins);
  layout->addWidget(sectionHeader(text), 1);
  auto* add = new ui::IconButton(ui::Icon::Add, AppLocalizations::of(this)->addAction() + QLatin1Char(' ') + text);
  layout->addWidget(add);
  connect(add, &ui::IconButton::clicked, this, [this, rows, onAdd = std::move(onAdd)] {
    onAdd();
    _rebuildLists();
    _focusAdded(rows);
  });
  return row;
}

void EditMinutesScreen::_focusAdded(QVBoxLayout* rows) {
  QLayoutItem* last = rows->count() > 0 ? rows->itemAt(rows->count() - 1) : nullptr;
  // The new row's first field: the text of a list item, the task of an action item.
  QPlainTextEdit* field = last && last->widget() ? last->widget()->findChild<QPlainTextEdit*>() : nullptr;
  if (!field) return;
  field->setFocus(Qt::OtherFocusReason);
  _state.added = field;
}

void EditMinutesScreen::_revealAdded() {
  if (!_state.added) return;
  _scroll->ensureWidgetVisible(_state.added);
  _state.added = nullptr;
}

QWidget* EditMinutesScreen::_listField(ListKind kind, int index) {
  const auto l10n = AppLocalizations::of(this);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(m::noMargins);
  const QString section = kind == ListKind::KeyPoints ? l10n->sectionKeyTakeaways() : l10n->sectionDecisions();
  auto* field = multiLineField({});
  field->setPlainText(_list(kind)[index]);
  field->setAccessibleName(section);
  layout->addWidget(field, 1);
  auto* remove = new ui::IconButton(ui::Icon::Close, l10n->delete_());
  remove->setDiameter(32);
  remove->setAccessibleName(rowDeleteName(l10n->delete_(), section, field->toPlainText()));
  connect(field, &QPlainTextEdit::textChanged, this,
          [this, kind, index, field, remove, deleteWord = l10n->delete_(), section] {
            if (index < _list(kind).size()) _list(kind)[index] = field->toPlainText();
            remove->setAccessibleName(rowDeleteName(deleteWord, section, field->toPlainText()));
          });
  connect(remove, &ui::IconButton::clicked, this, [this, kind, index] {
    if (index < _list(kind).size()) _list(kind).removeAt(index);
    _rebuildLists();
  });
  layout->addWidget(remove, 0, Qt::AlignTop);
  return row;
}

QWidget* EditMinutesScreen::_actionCard(int index) {
  const auto l10n = AppLocalizations::of(this);
  const ActionDraft& action = _state.draft.actions[index];
  auto* card = new ui::Card(ui::Card::Variant::Outlined);
  QVBoxLayout* lines = card->contentLayout();
  lines->setContentsMargins(m::forDirection(
      {m::cardPaddingCompact, m::itemGap, m::cardTrailingRow, m::cardPaddingCompact}, card->layoutDirection()));
  lines->setSpacing(m::tightGap);

  auto* top = new QHBoxLayout;
  auto* task = multiLineField(l10n->taskHint());
  task->setFont(ui::font(ui::TextStyle::BodyLarge, m::semiBold));
  task->setFrameShape(QFrame::NoFrame);
  task->setPlainText(action.task);
  task->setAccessibleName(l10n->taskHint());
  top->addWidget(task, 1);
  auto* remove = new ui::IconButton(ui::Icon::Close, l10n->delete_());
  remove->setDiameter(32);
  const QString section = l10n->sectionActionItems();
  remove->setAccessibleName(rowDeleteName(l10n->delete_(), section, task->toPlainText()));
  connect(task, &QPlainTextEdit::textChanged, this,
          [this, index, task, remove, deleteWord = l10n->delete_(), section] {
            if (index < _state.draft.actions.size()) _state.draft.actions[index].task = task->toPlainText();
            remove->setAccessibleName(rowDeleteName(deleteWord, section, task->toPlainText()));
          });
  connect(remove, &ui::IconButton::clicked, this, [this, index] {
    if (index < _state.draft.actions.size()) _state.draft.actions.removeAt(index);
    _rebuildLists();
  });
  top->addWidget(remove, 0, Qt::AlignTop);
  lines->addLayout(top);

  const QString ownerName = _ownerName(action.owner);
  auto* owner = new ui::Chip(ownerName);
  owner->setIcon(ui::Icon::Person);
  // A button that opens the picker: nothing to tick, so assistive technology offers no toggle.
  owner->setCheckable(false);
  // A long name is cut (at half the row) rather than widening the page or squeezing the due.
  owner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Read as its value (the owner), with the question as its description.
  owner->setAccessibleName(ownerName);
  owner->setAccessibleDescription(l10n->whoOwnsThis());
  connect(owner, &ui::Chip::clicked, this, [this, index] { spawn(_pickOwner(index)); });
  auto* due = new ui::TextField(l10n->dueOptionalHint());
  due->setText(action.due);
  due->setAccessibleName(l10n->dueOptionalHint());
  connect(due, &ui::TextField::textChanged, this, [this, index](const QString& text) {
    if (index < _state.draft.actions.size()) _state.draft.actions[index].due = text;
  });
  lines->addWidget(new OwnerDueRow(owner, due));
  return card;
}

QString EditMinutesScreen::_ownerName(const std::optional<QString>& owner) const {
  return owner ? _state.speakerNames.value(*owner, *owner) : AppLocalizations::of(this)->unassigned();
}

BoundTask<> EditMinutesScreen::_pickOwner(int index) {
  const auto l10n = AppLocalizations::of(this);
  const std::optional<QString> owner =
      index < _state.draft.actions.size() ? _state.draft.actions[index].owner : std::nullopt;
  // An owner can be taken off again: the picker then offers "Unassigned" first.
  const std::optional<PersonChoice> choice =
      co_await showPersonPicker(this, l10n->whoOwnsThis(), owner ? _ownerName(owner) : QString(), std::nullopt,
                                owner ? std::optional<QString>(l10n->unassigned()) : std::nullopt);
  if (!choice || index >= _state.draft.actions.size()) co_return;
  // Only the name is kept: the minutes name owners, not people records.
  _state.draft.actions[index].owner = choice->noOne ? std::nullopt : std::optional<QString>(choice->name);
  _rebuildLists();
  // The keyboard goes back to the item's owner, made anew with the name picked.
  if (QLayoutItem* card = _actionRows->itemAt(index); card && card->widget())
    if (auto* owner = card->widget()->findChild<ui::Chip*>()) owner->setFocus(Qt::OtherFocusReason);
}

void EditMinutesScreen::_rebuildLists() {
  const auto clear = [](QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
  };
  clear(_keyPointRows);
  clear(_decisionRows);
  clear(_actionRows);
  for (int i = 0; i < _state.draft.keyPoints.size(); ++i) _keyPointRows->addWidget(_listField(ListKind::KeyPoints, i));
  for (int i = 0; i < _state.draft.decisions.size(); ++i) _decisionRows->addWidget(_listField(ListKind::Decisions, i));
  for (int i = 0; i < _state.draft.actions.size(); ++i) _actionRows->addWidget(_actionCard(i));
}

void EditMinutesScreen::refresh() { _saveButton->setBusy(_state.saving); }

namespace {
enum class LeaveChoice { Discard, Save };
}  // namespace

BoundTask<> EditMinutesScreen::_leave() {
  if (_state.asking) co_return;
  const auto l10n = AppLocalizations::of(this);
  // The edits are on their way: nothing is left to discard, and the editor closes with the
  // service's answer (or stays, told of the failure, with every edit for a retry).
  if (_state.saving) {
    ui::showMessage(this, l10n->savingChangesBeforeLeaving());
    co_return;
  }
  if (!hasUnsavedEdits(_state.start, _state.draft, _state.today)) {
    dismiss();
    co_return;
  }
  auto* dialog = new ui::ResultDialog<LeaveChoice>(this);
  dialog->setTitle(l10n->editMinutes());
  dialog->setText(l10n->saveChangesBeforeLeaving());
  dialog->addCancelButton(l10n->cancel());
  dialog->addButton(l10n->discard(), LeaveChoice::Discard)->setColors(QColor(), ui::Theme::scheme().error());
  dialog->addButton(l10n->save(), LeaveChoice::Save, ui::Button::Variant::Filled);
  _state.asking = true;
  const std::optional<LeaveChoice> answer = co_await dialog->exec();
  _state.asking = false;
  if (answer == LeaveChoice::Discard)
    dismiss();
  else if (answer == LeaveChoice::Save)
    co_await _save();
}

BoundTask<> EditMinutesScreen::_save() {
  if (_state.saving) co_return;
  _state.saving = true;
  refresh();
  const QJsonObject body = minutesSaveBody(_state.draft, _state.today);
  std::optional<qv::Minutes> saved;
  try {
    // Sent at once: the edits reach the service even when the editor closes meanwhile; only what
    // follows the answer is the editor's.
    saved = co_await AppContext::of(this).api->minutes().patchMinutes(_state.meetingId, body);
  } catch (const ApiError&) {}
  if (saved) {
    finish(*saved);
    co_return;
  }
  // The service's own wording is not shown; every edit stays for a retry.
  _state.saving = false;
  refresh();
  ui::showMessage(this, AppLocalizations::of(this)->couldNotSaveTryAgain());
}
