/*
 * Edits a list of glossary terms shown as chips, where each change appears at once and is saved in
 * the background. GlossarySheet updates its own terms, then passes the new list and the one before
 * it to GlossarySaves, which sends the lists one at a time and answers through its signals. The
 * saves belong to the window and not to the sheet, so changes still queued when the sheet closes
 * are sent; showGlossarySheet waits for them before it removes the object.
 */
#include "features/meeting/edit/glossary_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "api/api.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/meeting/edit/glossary_terms.h"
#include "features/meeting/meeting_fields.h"
#include "features/meeting/wrap_layout.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

QCoro::Task<> showGlossarySheet(QWidget* page, QStringList terms) {
  // The window, the saves and the content can each be destroyed while this coroutine waits; a
  // QPointer then reads null instead of dangling.
  const QPointer<QWidget> window = page->window();
  const QPointer<GlossarySaves> saves = new GlossarySaves(window);
  auto* sheet = new ui::BottomSheet(page);
  sheet->setShowDragHandle(true);
  const QPointer<GlossarySheet> content = new GlossarySheet(std::move(terms), saves);
  sheet->setContent(content);
  sheet->setInitialFocus(content->field()->lineEdit());
  co_await sheet->exec();
  // The window has gone, and its saves with it.
  if (!saves) co_return;
  // The changes still on their way are saved all the same; a failure is now told in the window.
  if (content) saves->disconnect(content.data());
  QObject::connect(saves.data(), &GlossarySaves::failed, window.data(),
                   [window](const QStringList&, const QString& message) { ui::showMessage(window, message); });
  // Waited for only during a run, since settled is emitted at the end of one and would not come
  // otherwise. The window may go during this wait too, hence the second check of saves.
  if (saves->sending()) co_await signalled(saves.data(), &GlossarySaves::settled);
  if (saves) saves->deleteLater();
}

GlossarySaves::GlossarySaves(QWidget* window) : QObject(window), _api(*AppContext::of(window).api) {}

// Each entry holds the whole list, not a difference. A run already under way picks up the new
// entry itself, so two requests never overlap and the last change is sent last.
void GlossarySaves::save(QStringList next, QStringList previous) {
  _waiting.emplace_back(std::move(next), std::move(previous));
  if (!_sending) spawn(_send());
}

BoundTask<> GlossarySaves::_send() {
  _sending = true;
  while (!_waiting.empty()) {
    // Copied out of the queue, because pop_front destroys the entry while the request still needs
    // it.
    auto [next, previous] = _waiting.front();
    _waiting.pop_front();
    const auto answer = co_await attempt(_api.settings().setGlossary(next));
    if (!answer) {
      // The changes made on top of the failed one go with it.
      _waiting.clear();
      // With A saved, adding B and then C queues A+B (before it: A) and A+B+C (before it: A+B). If
      // the first fails, the second is dropped, as it contains B, and the sheet returns to A.
      emit failed(previous, errorText(answer.error()));
      break;
    }
    // A later change is on its way: its answer will be the one to show.
    if (_waiting.empty()) emit saved(*answer);
  }
  _sending = false;
  emit settled();
}

GlossarySheet::GlossarySheet(QStringList terms, GlossarySaves* saves, QWidget* parent)
    : QWidget(parent), _saves(saves) {
  _state.terms = std::move(terms);
  const auto l10n = AppLocalizations::of(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  auto* scaffold = new ui::SheetScaffold(l10n->glossaryTitle(), l10n->glossaryExplainer());
  outer->addWidget(scaffold);

  _chips = new QWidget;
  _chipLayout = new WrapLayout(8, 4);
  _chips->setLayout(_chipLayout);
  scaffold->addWidget(_chips);

  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(m::noMargins);
  rowLayout->setSpacing(m::itemGap);
  _field = new ui::TextField(l10n->glossaryFieldHint());
  _field->lineEdit()->setAccessibleName(l10n->glossaryFieldHint());
  rowLayout->addWidget(_field, 1);
  auto* add = new ui::Button(l10n->addAction(), ui::Button::Variant::Filled);
  add->setTextWeight(m::bold);
  add->setAccessibleName(l10n->addAction());
  rowLayout->addWidget(add);
  scaffold->addWidget(row);

  connect(_field, &ui::TextField::submitted, this, &GlossarySheet::_add);
  connect(add, &ui::Button::clicked, this, &GlossarySheet::_add);
  capitaliseWords(_field);
  connect(_saves, &GlossarySaves::saved, this, [this](const QStringList& answer) {
    _state.terms = answer;
    refresh();
  });
  connect(_saves, &GlossarySaves::failed, this, [this](const QStringList& previous, const QString& message) {
    _state.terms = previous;
    refresh();
    ui::showMessage(this, message);
  });
  refresh();
}

// A refused term stays in the field for correction; the field is cleared only once the term is
// accepted.
void GlossarySheet::_add() {
  if (const auto error = glossaryAddError(_state.terms, _field->text())) {
    ui::showMessage(this, *error);
    return;
  }
  const QString term = _field->text().trimmed();
  _field->setText(QString());
  _save(_state.terms + QStringList{term}, _state.terms);
}

void GlossarySheet::_remove(const QString& term) {
  QStringList next = _state.terms;
  next.removeOne(term);
  _save(next, _state.terms);
}

// Both lists come by value, since the callers pass _state.terms as the previous one and it is
// overwritten here first.
void GlossarySheet::_save(QStringList next, QStringList previous) {
  _state.terms = next;
  refresh();
  _saves->save(std::move(next), std::move(previous));
}

void GlossarySheet::refresh() {
  while (QLayoutItem* item = _chipLayout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // A click on a chip reaches this point through _remove, so the chip, whose handler holds the
      // term, must live until that handler has returned.
      w->deleteLater();
    }
    delete item;
  }
  const auto l10n = AppLocalizations::of(this);
  for (const QString& term : _state.terms) {
    auto* chip = new ui::Chip(term);
    chip->setIcon(ui::Icon::Close);
    chip->setAccessibleName(l10n->delete_() + QLatin1Char(' ') + term);
    connect(chip, &ui::Chip::clicked, this, [this, term] { _remove(term); });
    _chipLayout->addWidget(chip);
  }
  _chips->setVisible(!_state.terms.isEmpty());
  _chips->updateGeometry();
}
