/*
 * Runs the folder dialogs of the home screen as coroutines and holds the two values the screen
 * draws, the folder list and the filter. A create updates both in memory and emits changed(),
 * while a rename or delete leaves the list to the reload callback. Refusals are caught around the
 * service call and become a message over the screen.
 */
#include "features/home/home_folders.h"

#include <QWidget>

#include <algorithm>
#include <utility>

#include "api/api.h"
#include "features/app_context.h"
#include "features/home/folder_sheets.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

namespace {

// What a failed create or rename says: the service's reason when it refused the name (too long, a
// folder of that name exists) and gave one, else the action's own text.
QString folderNameFailure(const std::optional<ApiError>& failure, const QString& otherwise) {
  const bool refused = failure && (failure->kind == ErrorKind::refused || failure->kind == ErrorKind::conflict);
  // Trimming is only for the test: a reason of blanks falls back to `otherwise`, and any other is
  // shown as it came.
  return refused && failure->detail && !failure->detail->trimmed().isEmpty() ? *failure->detail : otherwise;
}

}  // namespace

QList<qv::Folder> foldersWith(QList<qv::Folder> folders, const qv::Folder& added) {
  folders.append(added);
  // The new folder stands last before the sort, so the stable sort puts it after an existing
  // folder of the same name. Capitals come before small letters: "apple" and "Zoo" end as Zoo,
  // apple.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const qv::Folder& a, const qv::Folder& b) { return a.name < b.name; });
  return folders;
}

HomeFolders::HomeFolders(QWidget* screen, std::function<QCoro::Task<>()> reload)
    : QObject(screen), _screen(screen), _reload(std::move(reload)) {}

void HomeFolders::setList(QList<qv::Folder> folders) {
  _list = std::move(folders);
  emit changed();
}

void HomeFolders::setFilter(ListFilter filter) {
  _filter = std::move(filter);
  emit changed();
}

QCoro::Task<> HomeFolders::newFolder() { return _newFolder(); }
QCoro::Task<> HomeFolders::folderMenu(qv::Folder folder) { return _folderMenu(std::move(folder)); }

BoundTask<> HomeFolders::_newFolder() {
  const std::optional<QString> name = co_await folderNameDialog(_screen);
  if (!name || name->isEmpty()) co_return;
  std::optional<qv::Folder> created;
  std::optional<ApiError> failure;
  try {
    created = co_await AppContext::of(_screen).api->folders().createFolder(*name);
  } catch (const ApiError& e) { failure = e; }
  if (!created) {
    ui::showMessage(_screen, folderNameFailure(failure, l10n(_screen)->couldNotCreateFolder()));
    co_return;
  }
  _list = foldersWith(_list, *created);
  // The list and the filter are both set before the one changed(), so a listener does not see the
  // new chip without its selection.
  _filter.folderId = created->id;
  emit changed();
}

BoundTask<> HomeFolders::_folderMenu(qv::Folder folder) {
  const std::optional<FolderMenuChoice> choice = co_await folderMenuSheet(_screen, folder.name);
  if (!choice) co_return;
  if (*choice == FolderMenuChoice::Rename)
    co_await _rename(folder);
  else
    co_await _delete(folder);
}

BoundTask<> HomeFolders::_rename(qv::Folder folder) {
  auto t = l10n(_screen);
  const std::optional<QString> name = co_await folderNameDialog(_screen, t->renameFolderTitle(), folder.name);
  if (!name || name->isEmpty()) co_return;
  std::optional<ApiError> failure;
  try {
    co_await AppContext::of(_screen).api->folders().renameFolder(folder.id, *name);
  } catch (const ApiError& e) { failure = e; }
  // The reload follows a refusal too; the list held here is not changed by a rename.
  if (failure) ui::showMessage(_screen, folderNameFailure(failure, t->couldNotRenameFolder()));
  co_await _reload();
}

BoundTask<> HomeFolders::_delete(qv::Folder folder) {
  // A catch block cannot hold co_await, so the result leaves it in a flag and the reload runs on
  // both paths.
  bool deleted = true;
  try {
    co_await AppContext::of(_screen).api->folders().deleteFolder(folder.id);
  } catch (const ApiError&) { deleted = false; }
  if (!deleted) ui::showMessage(_screen, l10n(_screen)->couldNotDeleteFolder());
  // An unset folderId equals no id, so only a selection of this very folder is cleared. This comes
  // before the reload, which can then read the new filter.
  if (_filter.folderId == folder.id) {
    _filter.folderId.reset();
    emit changed();
  }
  co_await _reload();
}
