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

// What a failed create or rename says: the service's reason when it refused the name as sent (a
// name longer than it keeps), else the action's own text.
QString folderNameFailure(ErrorKind kind, const QString& otherwise, const AppLocalizations& t) {
  return kind == ErrorKind::refused ? t.folderNameTooLong() : otherwise;
}

}  // namespace

QList<qv::Folder> foldersWith(QList<qv::Folder> folders, const qv::Folder& added) {
  folders.append(added);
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
  std::optional<ErrorKind> failure;
  try {
    created = co_await AppContext::of(_screen).api->folders().createFolder(*name);
  } catch (const ApiError& e) { failure = e.kind; }
  if (!created) {
    const auto t = l10n(_screen);
    ui::showMessage(_screen, folderNameFailure(failure.value_or(ErrorKind::badAnswer), t->couldNotCreateFolder(), *t));
    co_return;
  }
  _list = foldersWith(_list, *created);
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
  std::optional<ErrorKind> failure;
  try {
    co_await AppContext::of(_screen).api->folders().renameFolder(folder.id, *name);
  } catch (const ApiError& e) { failure = e.kind; }
  if (failure) ui::showMessage(_screen, folderNameFailure(*failure, t->couldNotRenameFolder(), *t));
  co_await _reload();
}

BoundTask<> HomeFolders::_delete(qv::Folder folder) {
  bool deleted = true;
  try {
    co_await AppContext::of(_screen).api->folders().deleteFolder(folder.id);
  } catch (const ApiError&) { deleted = false; }
  if (!deleted) ui::showMessage(_screen, l10n(_screen)->couldNotDeleteFolder());
  if (_filter.folderId == folder.id) {
    _filter.folderId.reset();
    emit changed();
  }
  co_await _reload();
}
