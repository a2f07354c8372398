/*
 * Carries out bulk work on the selected meetings and widens the selection by a range of rows.
 * Delete and move ask the user, copy the ids, clear the selection, send one request after another
 * and then reload the list. Export clears the selection later, once the download has succeeded.
 * The public functions are plain tasks around coroutines bound to the home screen, while the loop
 * over the ids is not bound to it.
 */
#include "features/home/selection_actions.h"

#include <functional>

#include "api/api.h"
#include "api/errors.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/home/folder_sheets.h"
#include "features/home/home_screen.h"
#include "features/share/share_chooser_sheet.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

namespace {

// Runs `step` for each id in turn, ignoring its failures. What the user asked for goes on when the
// home screen goes meanwhile: this is not bound to it.
QCoro::Task<> eachIgnoringFailures(QStringList ids, std::function<QCoro::Task<>(QString)> step) {
  // Both parameters are taken by value, so they live in the coroutine's own frame across each
  // wait. The next request starts when the one before it has ended.
  for (const QString& id : ids) {
    try {
      co_await step(id);
    } catch (const ApiError&) {
      // The reload after it shows what really happened to this meeting.
    }
  }
}

}  // namespace

static BoundTask<> deleteSelectedMeetingsBound(HomeScreen* home) {
  auto t = l10n(home);
  const int n = int(home->state().selectionOrder.size());
  const bool confirmed =
      co_await ui::confirm(home, t->deleteMeetingsTitle(n), t->deleteMeetingsBody(), t->delete_(), t->cancel(), true);
  if (!confirmed) co_return;
  // Copied before the selection is cleared; from here on the work depends on this list alone.
  const QStringList ids = home->state().selectionOrder;
  home->clearSelection();
  Api& api = *AppContext::of(home).api;
  co_await eachIgnoringFailures(ids, [&api](QString id) { return api.meetings().deleteMeeting(id); });
  co_await home->load(true);
}

static BoundTask<> moveSelectedMeetingsBound(HomeScreen* home) {
  const std::optional<QString> choice = co_await moveToFolderSheet(home, home->state().folders);
  if (!choice) co_return;
  // No choice at all has already returned above and moves nothing. An empty string means no
  // folder, which the request takes as nullopt.
  const std::optional<QString> folderId = choice->isEmpty() ? std::nullopt : choice;
  const QStringList ids = home->state().selectionOrder;
  home->clearSelection();
  Api& api = *AppContext::of(home).api;
  co_await eachIgnoringFailures(ids, [&api, folderId](QString id) { return api.meetings().moveMeeting(id, folderId); });
  co_await home->load(true);
}

static BoundTask<> exportSelectedMeetingsBound(HomeScreen* home) {
  if (home->state().exporting) co_return;
  const QStringList ids = home->state().selectionOrder;
  // Raised before the first wait, so a second press finds the flag set and returns at the top.
  home->setExporting(true);
  QString file;
  try {
    file = co_await AppContext::of(home).api->downloads().downloadPdfZip(ids);
  } catch (const ApiException& e) {
    home->setExporting(false);
    ui::showMessage(home, errorText(e));
    co_return;
  }
  home->clearSelection();
  // The export lasts until its sharing has ended.
  co_await openShareChooser(home, ShareRequest{QString(), {file}, l10n(home)->pdfZipSubject(int(ids.size()))});
  home->setExporting(false);
}

void selectRowRange(HomeScreen* home, int row) {
  const QList<HomeRow>& rows = home->model().rows();
  if (row < 0 || row >= rows.size() || rows[row].kind() != HomeRowKind::Meeting) return;
  const QStringList& order = home->state().selectionOrder;
  // The row of the meeting selected last. It stays -1 when nothing is selected or that meeting is
  // not among the rows now, and then the given row is selected alone.
  int anchor = -1;
  if (!order.isEmpty())
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].kind() == HomeRowKind::Meeting && rows[i].id() == order.last()) anchor = i;
  if (anchor < 0) {
    // Toggling would deselect a meeting that is already selected, hence the check.
    if (!home->state().selected.contains(rows[row].id())) home->toggleSelected(rows[row].id());
    return;
  }
  QStringList ids;
  // Walks from the anchor to the given row with both ends included, in either direction: from 5 to
  // 2 it visits 5, 4, 3, 2 and stops at 1. Rows of other kinds are skipped.
  const int step = row >= anchor ? 1 : -1;
  for (int i = anchor; i != row + step; i += step)
    if (rows[i].kind() == HomeRowKind::Meeting) ids << rows[i].id();
  home->addToSelection(ids);
}

// Each step is bound to the home screen: it ends where the screen has gone.
QCoro::Task<> deleteSelectedMeetings(HomeScreen* home) { return deleteSelectedMeetingsBound(home); }
QCoro::Task<> moveSelectedMeetings(HomeScreen* home) { return moveSelectedMeetingsBound(home); }
QCoro::Task<> exportSelectedMeetings(HomeScreen* home) { return exportSelectedMeetingsBound(home); }
