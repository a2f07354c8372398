#include "features/home/selection_actions.h"

#include <QPointer>
#include <QScopeGuard>

#include <functional>

#include "api/api.h"
#include "api/errors.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/home/folder_sheets.h"
#include "features/home/home_screen.h"
#include "features/share/share_chooser_sheet.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

namespace {

// Runs `step` for each id in turn, ignoring its failures, then reloads quietly.
QCoro::Task<> eachThenReload(QPointer<HomeScreen> home, QStringList ids, std::function<QCoro::Task<>(QString)> step) {
  for (const QString& id : ids) {
    try {
      co_await step(id);
    } catch (const ApiError&) {
      // The reload below shows what really happened to this meeting.
    }
  }
  if (mounted(home)) co_await home->load(true);
}

}  // namespace

QCoro::Task<> deleteSelectedMeetings(HomeScreen* screen) {
  QPointer home = screen;
  auto t = l10n(screen);
  const int n = int(screen->state().selectionOrder.size());
  const bool confirmed =
      co_await ui::confirm(screen, t->deleteMeetingsTitle(n), t->deleteMeetingsBody(), t->delete_(), t->cancel(), true);
  if (!confirmed || !mounted(home)) co_return;
  const QStringList ids = home->state().selectionOrder;
  home->clearSelection();
  Api& api = *AppContext::of(screen).api;
  co_await eachThenReload(home, ids, [&api](QString id) { return api.meetings().deleteMeeting(id); });
}

QCoro::Task<> moveSelectedMeetings(HomeScreen* screen) {
  QPointer home = screen;
  const std::optional<QString> choice = co_await moveToFolderSheet(screen, screen->state().folders);
  if (!choice || !mounted(home)) co_return;
  const std::optional<QString> folderId = choice->isEmpty() ? std::nullopt : choice;
  const QStringList ids = home->state().selectionOrder;
  home->clearSelection();
  Api& api = *AppContext::of(screen).api;
  co_await eachThenReload(home, ids, [&api, folderId](QString id) { return api.meetings().moveMeeting(id, folderId); });
}

QCoro::Task<> exportSelectedMeetings(HomeScreen* screen) {
  QPointer home = screen;
  if (screen->state().exporting) co_return;
  const QStringList ids = screen->state().selectionOrder;
  screen->setExporting(true);
  // The export ends however this ends.
  const auto done = qScopeGuard([home] {
    if (mounted(home)) home->setExporting(false);
  });
  QString file;
  try {
    file = co_await AppContext::of(screen).api->downloads().downloadPdfZip(ids);
  } catch (const ApiException& e) {
    if (mounted(home)) ui::showMessage(home, errorText(e));
    co_return;
  }
  if (!mounted(home)) co_return;
  home->clearSelection();
  co_await openShareChooser(home, ShareRequest{QString(), {file}, l10n(home)->pdfZipSubject(int(ids.size()))});
}

void selectRowRange(HomeScreen* home, int row) {
  const QList<HomeRow>& rows = home->model().rows();
  if (row < 0 || row >= rows.size() || rows[row].kind() != HomeRowKind::Meeting) return;
  const QStringList& order = home->state().selectionOrder;
  int anchor = -1;
  if (!order.isEmpty())
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].kind() == HomeRowKind::Meeting && rows[i].id() == order.last()) anchor = i;
  if (anchor < 0) {
    if (!home->state().selected.contains(rows[row].id())) home->toggleSelected(rows[row].id());
    return;
  }
  QStringList ids;
  const int step = row >= anchor ? 1 : -1;
  for (int i = anchor; i != row + step; i += step)
    if (rows[i].kind() == HomeRowKind::Meeting) ids << rows[i].id();
  home->addToSelection(ids);
}
