#include "platform/credential_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>

CredentialStoreError::CredentialStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Runs a prepared job to its end. The job lives in the caller's coroutine frame.
QCoro::Task<> runJob(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  // A job may report its end before the awaiting starts; a flag set from the start catches that.
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
  job.start();
  if (!finished) co_await qCoro(&job, &QKeychain::Job::finished);
}

QString describe(const QKeychain::Job& job, const QString& action) {
  // The error text of the secret store; it never holds the stored value.
  return QStringLiteral("Credential store: could not %1 (%2)").arg(action, job.errorString());
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
  QKeychain::ReadPasswordJob job(_service);
  job.setKey(key);
  co_await runJob(job);
  if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job.error() != QKeychain::NoError) throw CredentialStoreError(describe(job, QStringLiteral("read")));
  co_return job.textData();
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value) {
  QKeychain::WritePasswordJob job(_service);
  job.setKey(key);
  job.setTextData(value);
  co_await runJob(job);
  if (job.error() != QKeychain::NoError) throw CredentialStoreError(describe(job, QStringLiteral("write")));
}

QCoro::Task<> KeychainCredentialStore::remove(QString key) {
  QKeychain::DeletePasswordJob job(_service);
  job.setKey(key);
  co_await runJob(job);
  if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
    throw CredentialStoreError(describe(job, QStringLiteral("remove")));
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::read(QString key) {
  if (failReads) throw CredentialStoreError(QStringLiteral("Credential store: could not read"));
  const auto it = values.constFind(key);
  if (it == values.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> InMemoryCredentialStore::write(QString key, QString value) {
  if (failWrites) throw CredentialStoreError(QStringLiteral("Credential store: could not write"));
  values.insert(key, value);
  co_return;
}

QCoro::Task<> InMemoryCredentialStore::remove(QString key) {
  if (failWrites) throw CredentialStoreError(QStringLiteral("Credential store: could not remove"));
  values.remove(key);
  co_return;
}
