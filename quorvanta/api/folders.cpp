// The folders meetings are sorted into.

#include "api/folders.h"
#include "api/transport.h"

QCoro::Task<QList<qv::Folder>> FoldersClient::listFolders() {
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), QStringLiteral("/api/folders"), std::nullopt,
                                         Request::loadFolders);
  QList<qv::Folder> folders;
  for (const QJsonObject& folder : objectListAt(answer, "folders")) folders.append(qv::Folder::fromJson(folder));
  co_return folders;
}

QCoro::Task<qv::Folder> FoldersClient::createFolder(QString name) {
  json::OrderedObject body;
  body.add(QStringLiteral("name"), name);
  const QJsonValue answer = co_await _op(QStringLiteral("POST"), QStringLiteral("/api/folders"), std::move(body),
                                         Request::createFolder);
  co_return qv::Folder::fromJson(objectAt(answer, "folder"));
}

QCoro::Task<> FoldersClient::renameFolder(QString id, QString name) {
  json::OrderedObject body;
  body.add(QStringLiteral("name"), name);
  co_await _op(QStringLiteral("PATCH"), QStringLiteral("/api/folders/") + encodePathSegment(id), std::move(body),
               Request::renameFolder);
}

QCoro::Task<> FoldersClient::deleteFolder(QString id) {
  co_await _op(QStringLiteral("DELETE"), QStringLiteral("/api/folders/") + encodePathSegment(id), std::nullopt,
               Request::deleteFolder);
}
