/*
 * Lists, creates, renames and deletes folders through the shared session; changes are not cached,
 * so callers list again to see them.
 */
#pragma once
// The folders meetings are sorted into.

#include "api/domain_client.h"
#include "api/models/folder.h"

class FoldersClient : public DomainClient {
 public:
  explicit FoldersClient(ServiceSession& session) : DomainClient(session) {}

  QCoro::Task<QList<qv::Folder>> listFolders();
  QCoro::Task<qv::Folder> createFolder(QString name);
  QCoro::Task<> renameFolder(QString id, QString name);
  QCoro::Task<> deleteFolder(QString id);
};
