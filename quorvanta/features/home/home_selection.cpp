/*
 * Holds the home list's multi-selection and runs bulk delete, move and export over it. The ids are
 * kept twice, in a set for quick membership tests and in a list for their order, so a change to
 * one must be made to the other. The public steps hand over to private BoundTask coroutines.
 * Delete and move copy the order, clear the selection, send one request after another and then
 * reload; export keeps the selection until its download has succeeded.
 */
#include "features/home/home_selection.h"

#include <QWidget>

#include <utility>

#include "api/api.h"
#include "api/errors.h"
#include "features/app_context.h"
#include "features/home/folder_sheets.h"
#include "features/home/meeting_list_model.h"
#include "features/share/share_chooser_sheet.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

namespace {

// Runs `step` for each id in turn, ignoring its failures. What the user asked for goes on when the
// home screen goes meanwhile: this is not bound to it.
QCoro::Task<> eachIgnoringFailures(QStringList ids, std::function<QCoro::Task<>(QString)> step) {
  // Both parameters are taken by value, so the coroutine's frame owns them across its awaits. An
  // exception other than ApiError ends the loop and reaches the caller.
  for (const QString& id : ids) {
    try {
      co_await step(id);
    } catch (const ApiError&) {
      // The reload after it shows what really happened to this meeting.
    }
  }
}

}  // namespace

HomeSelection::HomeSelection(QWidget* screen, std::function<QCoro::Task<>()> reload)
    : QObject(screen), _screen(screen), _reload(std::move(reload)) {}

void HomeSelection::toggle(const QString& id) {
  // remove() reports whether the id was there, so one call both tests and deselects. An id
  // selected again goes to the end: toggling A, B, A, A leaves the order B, A.
  if (_ids.remove(id)) {
    _order.removeAll(id);
  } else {
    _ids.insert(id);
    _order.append(id);
  }
  emit changed();
}

void HomeSelection::clear() {
  _ids.clear();
  _order.clear();
  emit changed();
}

void HomeSelection::add(const QStringList& ids) {
  for (const QString& id : ids) {
    // A selected id keeps its place; appending it again would send its meeting to the service
    // twice.
    if (_ids.contains(id)) continue;
    _ids.insert(id);
    _order.append(id);
  }
  emit changed();
}

void HomeSelection::selectRange(const QList<HomeRow>& rows, int row) {
  if (row < 0 || row >= rows.size() || rows[row].kind() != HomeRowKind::Meeting) return;
  // Stays -1 when nothing is selected, or when the id selected last has no row in the list now.
  int anchor = -1;
  if (!_order.isEmpty())
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].kind() == HomeRowKind::Meeting && rows[i].id() == _order.last()) anchor = i;
  if (anchor < 0) {
    // toggle() would deselect an id that is already selected.
    if (!_ids.contains(rows[row].id())) toggle(rows[row].id());
    return;
  }
  QStringList ids;
  // Walks from the anchor towards the clicked row, both included: anchor 5 and row 2 give step -1,
  // visit 5, 4, 3, 2 and stop at 1. A newly selected clicked row thus ends up last and is the next
  // anchor.
  const int step = row >= anchor ? 1 : -1;
  for (int i = anchor; i != row + step; i += step)
    if (rows[i].kind() == HomeRowKind::Meeting) ids << rows[i].id();
  add(ids);
}

void HomeSelection::setExporting(bool exporting) {
  _exporting = exporting;
  emit changed();
}

QCoro::Task<> HomeSelection::deleteSelected() { return _delete(); }
QCoro::Task<> HomeSelection::moveSelected(QList<qv::Folder> folders) { return _move(std::move(folders)); }
QCoro::Task<> HomeSelection::exportSelected() { return _export(); }

BoundTask<> HomeSelection::_delete() {
  auto t = l10n(_screen);
  const int n = int(_order.size());
  const bool confirmed = co_await ui::confirm(_screen, t->deleteMeetingsTitle(n), t->deleteMeetingsBody(), t->delete_(),
                                              t->cancel(), true);
  if (!confirmed) co_return;
  // Copied first, since clear() empties _order.
  const QStringList ids = _order;
  clear();
  Api& api = *AppContext::of(_screen).api;
  // The lambda captures the Api and not `this`, because the loop may outlive this selection.
  co_await eachIgnoringFailures(ids, [&api](QString id) { return api.meetings().deleteMeeting(id); });
  co_await _reload();
}

BoundTask<> HomeSelection::_move(QList<qv::Folder> folders) {
  const std::optional<QString> choice = co_await moveToFolderSheet(_screen, std::move(folders));
  if (!choice) co_return;
  // No choice at all has ended the step above; an empty choice means no folder and is sent as
  // nullopt.
  const std::optional<QString> folderId = choice->isEmpty() ? std::nullopt : choice;
  const QStringList ids = _order;
  clear();
  Api& api = *AppContext::of(_screen).api;
  co_await eachIgnoringFailures(ids, [&api, folderId](QString id) { return api.meetings().moveMeeting(id, folderId); });
  co_await _reload();
}

BoundTask<> HomeSelection::_export() {
  if (_exporting) co_return;
  const QStringList ids = _order;
  // Set before the first await, so that a second press meets the check above.
  setExporting(true);
  QString file;
  try {
    file = co_await AppContext::of(_screen).api->downloads().downloadPdfZip(ids);
  } catch (const ApiException& e) {
    setExporting(false);
    ui::showMessage(_screen, errorText(e));
    co_return;
  }
  clear();
  // The export lasts until its sharing has ended.
  co_await openShareChooser(_screen, ShareRequest{QString(), {file}, l10n(_screen)->pdfZipSubject(int(ids.size()))});
  setExporting(false);
}
