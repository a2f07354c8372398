/*
 * Replaces a term throughout a meeting, either directly from a wrong form the user typed or
 * through a list of forms the service suggests. The button and the Enter key both lead to _press,
 * which asks _action what the present state calls for and starts _go or _applySelected. These two
 * talk to the service, write the outcome to _state and call refresh, which redraws the error, the
 * ticks and the button from it. A replacement that succeeds ends in _close, whose count
 * showFixTermSheet returns to its caller.
 */
#include "features/meeting/edit/fix_term_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/meeting/meeting_fields.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {
// Least length of the correct spelling, compared after trimming and counted in QString's UTF-16
// units: " a " has 1 and is refused, "ab" has 2 and is sent.
constexpr int kMinLength = 2;
}  // namespace

QCoro::Task<int> showFixTermSheet(QWidget* page, QString meetingId) {
  auto* sheet = new ui::ResultSheet<int>(page);
  sheet->setShowDragHandle(true);
  auto* content = new FixTermSheet(std::move(meetingId));
  sheet->setContent(content);
  sheet->setInitialFocus(content->correctField()->lineEdit());
  const std::optional<int> count = co_await sheet->exec();
  co_return count.value_or(0);
}

FixTermSheet::FixTermSheet(QString meetingId, QWidget* parent) : QWidget(parent) {
  _state.meetingId = std::move(meetingId);
  const auto l10n = AppLocalizations::of(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  auto* scaffold = new ui::SheetScaffold(l10n->fixMisheardTerm());
  outer->addWidget(scaffold);
  QLabel* subtitle = ui::label(l10n->fixTermSubtitle(), ui::TextStyle::BodySmall);
  subtitle->setWordWrap(true);
  scaffold->addWidget(subtitle);

  _correct = new ui::TextField(l10n->correctSpellingLabel());
  _correct->setPlaceholder(l10n->correctSpellingHint());
  _correct->lineEdit()->setAccessibleName(l10n->correctSpellingLabel());
  capitaliseWords(_correct);
  scaffold->addWidget(_correct);
  _misheard = new ui::TextField(l10n->misheardAsLabel());
  _misheard->setPlaceholder(l10n->misheardAsHint());
  _misheard->lineEdit()->setAccessibleName(l10n->misheardAsLabel());
  scaffold->addWidget(_misheard);

  _errorText = ui::label({}, ui::TextStyle::BodySmall);
  _errorText->setWordWrap(true);
  ui::setTextColor(_errorText, ui::ColorRole::Error);
  scaffold->addWidget(_errorText);

  _list = new QWidget;
  _listLayout = new QVBoxLayout(_list);
  _listLayout->setContentsMargins(m::noMargins);
  _listLayout->setSpacing(m::lineGap);
  scaffold->addWidget(_list);

  _button = new ui::Button({}, ui::Button::Variant::Filled);
  scaffold->addWidget(_button);

  connect(_button, &ui::Button::clicked, this, &FixTermSheet::_press);
  // The button follows what is typed, so it always says what pressing it does.
  connect(_misheard, &ui::TextField::textChanged, this, &FixTermSheet::refresh);
  connect(_correct, &ui::TextField::submitted, this, [this] {
    // Enter bypasses the button's own click handling, so the enabled state has to be checked by
    // hand here.
    if (_button->isEnabled()) _press();
  });
  connect(_misheard, &ui::TextField::submitted, this, [this] {
    if (_button->isEnabled()) _press();
  });
  // Gives the button its first text, as it was made without one. listDirty starts true, so this
  // call also runs _rebuildList, which hides the list until there are suggestions.
  refresh();
}

// Derived from the state each time rather than stored. An empty list of suggestions still counts
// as an answer: after a search that found nothing, a blank wrong form gives ReplaceSelected with
// nothing ticked, which refresh shows as a disabled button, and typing a wrong form turns it to
// Replace.
FixTermSheet::Action FixTermSheet::_action() const {
  if (!_state.suggestions) return Action::Find;
  if (!_misheard->text().trimmed().isEmpty()) return Action::Replace;
  return Action::ReplaceSelected;
}

void FixTermSheet::_press() {
  // Keeps a second request from starting while one is still waiting for its answer.
  if (_state.busy) return;
  if (_action() == Action::ReplaceSelected) {
    if (!_state.selected.isEmpty()) spawn(_applySelected());
  } else {
    spawn(_go());
  }
}

// The order of ticking is the order in which _applySelected sends the forms. A form is added here
// once at most; unticking removes all its copies, since _go appends the service's forms without
// looking for repeats.
void FixTermSheet::_setTicked(const QString& text, bool ticked) {
  if (ticked && !_state.selected.contains(text)) _state.selected.append(text);
  if (!ticked) _state.selected.removeAll(text);
  refresh();
}

// Ends the exec that showFixTermSheet awaits. Nothing happens when the widget is not inside a
// sheet of that result type.
void FixTermSheet::_close(int count) {
  if (auto* layer = dynamic_cast<ui::ResultSheet<int>*>(ui::Overlay::containing(this))) layer->done(count);
}

BoundTask<> FixTermSheet::_go() {
  const auto l10n = AppLocalizations::of(this);
  const QString correct = _correct->text().trimmed();
  if (correct.size() < kMinLength) {
    _state.error = l10n->typeCorrectSpellingFirst();
    refresh();
    co_return;
  }
  // Set before the first wait. The paths that keep the sheet open clear it again, while a
  // successful replacement closes with it still set, so no further press gets through.
  _state.busy = true;
  _state.error.reset();
  refresh();
  // Read once before the wait, so the error names the form that was sent even if the field has
  // changed since.
  const QString wrong = _misheard->text().trimmed();
  bool failed = false;
  try {
    if (!wrong.isEmpty()) {
      const qv::TermReplacement answer =
          co_await AppContext::of(this).api->minutes().replaceTermEverywhere(_state.meetingId, wrong, correct);
      const int replaced = answer.replaced;
      if (replaced > 0) {
        _close(replaced);
        co_return;
      }
      _state.busy = false;
      const QList<qv::TermVariant>& close = answer.suggestions;
      if (!close.isEmpty()) {
        _state.error = l10n->notFoundButClose(isolate(wrong));
        // With the field blank and the suggestions set, _action gives ReplaceSelected, so the next
        // press replaces the ticked forms instead of sending the same wrong form again.
        _misheard->setText(QString());
        _state.selected.clear();
        for (const qv::TermVariant& s : close) _state.selected.append(s.text);
        _state.suggestions = close;
        // Without this refresh would keep the old boxes, as it rebuilds the list only when told
        // that the suggestions changed.
        _state.listDirty = true;
      } else {
        _state.error = l10n->notFoundInMeeting(isolate(wrong));
      }
    } else {
      const QList<qv::TermVariant> variants =
          co_await AppContext::of(this).api->minutes().suggestTermVariants(_state.meetingId, correct);
      _state.busy = false;
      _state.selected.clear();
      for (const qv::TermVariant& s : variants) _state.selected.append(s.text);
      _state.suggestions = variants;
      _state.listDirty = true;
    }
  } catch (const ApiError&) { failed = true; }
  // Suggestions and ticks from an earlier answer are left as they were, so the same step can be
  // tried again.
  if (failed) {
    _state.busy = false;
    _state.error = l10n->couldNotReachServerTryAgain();
  }
  refresh();
}

BoundTask<> FixTermSheet::_applySelected() {
  const QString correct = _correct->text().trimmed();
  _state.busy = true;
  _state.error.reset();
  refresh();
  int total = 0;
  // A copy, because the user may change the ticks while the loop waits between two forms.
  const QStringList forms = _state.selected;
  bool failed = false;
  try {
    for (const QString& form : forms) {
      const qv::TermReplacement answer =
          co_await AppContext::of(this).api->minutes().replaceTermEverywhere(_state.meetingId, form, correct);
      // Kept outside the try so that a failure can tell how much was done: forms replaced in 3 and
      // 2 places before a third one fails give partlyReplaced(5).
      total += answer.replaced;
    }
  } catch (const ApiError&) { failed = true; }
  if (failed) {
    const auto l10n = AppLocalizations::of(this);
    _state.busy = false;
    _state.error = total == 0 ? l10n->couldNotReachServerTryAgain() : l10n->partlyReplaced(total);
    refresh();
    co_return;
  }
  _close(total);
}

void FixTermSheet::_rebuildList() {
  const auto l10n = AppLocalizations::of(this);
  _state.listDirty = false;
  // Emptied before the boxes are handed to deleteLater, so refresh never walks over pointers to
  // widgets about to go.
  _boxes.clear();
  while (QLayoutItem* item = _listLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // No suggestions yet hides the list; an empty answer shows it with a line saying that nothing
  // was found.
  _list->setVisible(_state.suggestions.has_value());
  if (!_state.suggestions) return;
  if (_state.suggestions->isEmpty()) {
    QLabel* none = ui::label(l10n->noLikelyMishearings(), ui::TextStyle::BodyMedium);
    none->setWordWrap(true);
    _listLayout->addWidget(none);
    return;
  }
  QLabel* heading = ui::label(l10n->foundReplaceWith(isolate(_correct->text().trimmed())), ui::TextStyle::BodyMedium);
  ui::setTextStyle(heading, ui::TextStyle::BodyMedium, m::semiBold);
  heading->setWordWrap(true);
  _listLayout->addWidget(heading);
  for (const qv::TermVariant& s : *_state.suggestions) {
    const QString text = s.text;
    auto* box = new QCheckBox(ui::literalText(l10n->termPlaces(isolate(text), s.count)));
    // A tick changes only the selection and leaves listDirty alone, so the refresh it causes does
    // not rebuild the list and delete the box that is still sending the signal.
    connect(box, &QCheckBox::toggled, this, [this, text](bool on) { _setTicked(text, on); });
    _listLayout->addWidget(box);
    _boxes.insert(text, box);
  }
}

void FixTermSheet::refresh() {
  const auto l10n = AppLocalizations::of(this);
  _errorText->setText(_state.error.value_or(QString()));
  _errorText->setVisible(_state.error.has_value());

  if (_state.listDirty) _rebuildList();
  for (auto it = _boxes.cbegin(); it != _boxes.cend(); ++it) {
    // setChecked would otherwise emit toggled, and _setTicked would call refresh again from within
    // this loop.
    const QSignalBlocker block(it.value());
    it.value()->setChecked(_state.selected.contains(it.key()));
  }

  switch (_action()) {
    case Action::Find: _button->setText(l10n->findIt()); break;
    case Action::Replace: _button->setText(l10n->replaceAction()); break;
    case Action::ReplaceSelected: _button->setText(l10n->replaceSelected()); break;
  }
  _button->setAccessibleName(_button->text());
  _button->setBusy(_state.busy);
  // While busy the enabled state is left alone. Otherwise only ReplaceSelected without a tick
  // disables the button.
  if (!_state.busy) _button->setEnabled(_action() != Action::ReplaceSelected || !_state.selected.isEmpty());
}
