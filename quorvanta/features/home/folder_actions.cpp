/*
 * Runs the folder dialogs and sheets, sends the outcome to the service and then updates the home
 * screen. The file-local coroutines do the work as BoundTasks, and the two public functions hand
 * them on as plain tasks. Rename and delete end in a reload whether or not the request succeeded,
 * while create edits the screen's folders and filter in place. An ApiError is caught at the
 * request and becomes a message on the screen.
 */
#include "features/home/folder_actions.h"

#include <algorithm>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/home/folder_sheets.h"
#include "features/home/home_screen.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

namespace {

// What a failed create or rename says: the service's reason when it refused the name as sent (a
// name longer than it keeps), else the action's own text.
QString folderNameFailure(ErrorKind kind, const QString& otherwise, const AppLocalizations& t) {
  return kind == ErrorKind::refused ? t.folderNameTooLong() : otherwise;
}

BoundTask<> renameFolder(HomeScreen* home, qv::Folder folder) {
  auto t = l10n(home);
  const std::optional<QString> name = co_await folderNameDialog(home, t->renameFolderTitle(), folder.name);
  // Cancelling gives none and a blank entry gives an empty text; both leave before any request or
  // reload.
  if (!name || name->isEmpty()) co_return;
  std::optional<ErrorKind> failure;
  try {
    co_await AppContext::of(home).api->folders().renameFolder(folder.id, *name);
  } catch (const ApiError& e) { failure = e.kind; }
  if (failure) ui::showMessage(home, folderNameFailure(*failure, t->couldNotRenameFolder(), *t));
  co_await home->load(true);
}

BoundTask<> deleteFolder(HomeScreen* home, qv::Folder folder) {
  const QString id = folder.id;
  bool deleted = true;
  try {
    co_await AppContext::of(home).api->folders().deleteFolder(id);
  } catch (const ApiError&) { deleted = false; }
  if (!deleted) ui::showMessage(home, l10n(home)->couldNotDeleteFolder());
  // The filter is read after the request, so it is the one in force now, not when the sheet
  // opened. Only the folder is taken out of it; starred and shared stay as they are.
  if (home->state().filter.folderId == id) {
    ListFilter filter = home->state().filter;
    filter.folderId.reset();
    home->setFilter(filter);
  }
  co_await home->load(true);
}

}  // namespace

// The new folder goes in last and the sort is stable, so among equal names it stays behind the
// older ones. Code-unit order puts capitals first: "Zoo" added to "Work" and "art" gives "Work",
// "Zoo", "art".
QList<qv::Folder> foldersWith(QList<qv::Folder> folders, const qv::Folder& added) {
  folders.append(added);
  std::stable_sort(folders.begin(), folders.end(),
                   [](const qv::Folder& a, const qv::Folder& b) { return a.name < b.name; });
  return folders;
}

static BoundTask<> newFolderBound(HomeScreen* home) {
  const std::optional<QString> name = co_await folderNameDialog(home);
  if (!name || name->isEmpty()) co_return;
  std::optional<qv::Folder> created;
  std::optional<ErrorKind> failure;
  try {
    created = co_await AppContext::of(home).api->folders().createFolder(*name);
  } catch (const ApiError& e) { failure = e.kind; }
  if (!created) {
    const auto t = l10n(home);
    ui::showMessage(home, folderNameFailure(failure.value_or(ErrorKind::badAnswer), t->couldNotCreateFolder(), *t));
    co_return;
  }
  // The folder joins the list before the filter names it, so the chosen id is already among the
  // folders.
  home->setFolders(foldersWith(home->state().folders, *created));
  ListFilter filter = home->state().filter;
  filter.folderId = created->id;
  home->setFilter(filter);
}

static BoundTask<> folderMenuBound(HomeScreen* home, qv::Folder folder) {
  const std::optional<FolderMenuChoice> choice = co_await folderMenuSheet(home, folder.name);
  if (!choice) co_return;
  if (*choice == FolderMenuChoice::Rename)
    co_await renameFolder(home, folder);
  else
    co_await deleteFolder(home, folder);
}

// Each step is bound to the home screen: it ends where the screen has gone.
QCoro::Task<> newFolder(HomeScreen* home) { return newFolderBound(home); }
QCoro::Task<> folderMenu(HomeScreen* home, qv::Folder folder) { return folderMenuBound(home, folder); }
