// The folders meetings are sorted into.

#include "api/folders.h"
#include "api/transport.h"

QCoro::Task<QList<qv::Folder>> FoldersClient::listFolders() {
  return _list<qv::Folder>(QStringLiteral("/api/folders"), "folders", Request::loadFolders);
}

QCoro::Task<qv::Folder> FoldersClient::createFolder(QString name) {
  // The folder returned is read from the service's answer, not built from the name sent.
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/folders"),
                                         json::OrderedObject{{QStringLiteral("name"), name}}, Request::createFolder);
  co_return qv::Folder::fromJson(objectAt(answer, "folder"));
}

QCoro::Task<> FoldersClient::renameFolder(QString id, QString name) {
  // The id is encoded as a single path segment, so special characters in it cannot change which
  // address is meant. The answer is not read; a failure reaches the caller as an exception.
  co_await _op(QStringLiteral("PATCH"), QStringLiteral("/api/folders/") + encodePathSegment(id),
               json::OrderedObject{{QStringLiteral("name"), name}}, Request::renameFolder);
}

QCoro::Task<> FoldersClient::deleteFolder(QString id) {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/folders/") + encodePathSegment(id), std::nullopt,
               Request::deleteFolder);
}
