// The platform's secret store through QtKeychain (Secret Service on Linux).
#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>

#include "platform/credential_store.h"

namespace {

// Runs a prepared job to its end. The job belongs to the caller's coroutine, which ends only after
// the job finished, also when the caller's own caller stopped waiting for it: QtKeychain's back
// ends call back into a job that is still running.
QCoro::Task<> runJob(QKeychain::Job* job) {
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  // A job may report its end before the awaiting starts; a flag set from the start catches that.
  auto finished = std::make_shared<bool>(false);
  QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
  job->start();
  if (!*finished) co_await qCoro(job, &QKeychain::Job::finished);
}

QString describe(const QKeychain::Job& job, const QString& action) {
  // The error text of the secret store; it never holds the stored value.
  return QStringLiteral("Credential store: could not %1 (%2)").arg(action, job.errorString());
}

}  // namespace

QCoro::Task<std::optional<QString>> KeychainCredentialStore::readValue(QString key) {
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(_service);
  job->setKey(key);
  co_await runJob(job.get());
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) throw CredentialStoreError(describe(*job, QStringLiteral("read")));
  co_return job->textData();
}

QCoro::Task<> KeychainCredentialStore::writeValue(QString key, QString value) {
  auto job = std::make_unique<QKeychain::WritePasswordJob>(_service);
  job->setKey(key);
  job->setTextData(value);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError) throw CredentialStoreError(describe(*job, QStringLiteral("write")));
}

QCoro::Task<> KeychainCredentialStore::removeValue(QString key) {
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(_service);
  job->setKey(key);
  co_await runJob(job.get());
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
    throw CredentialStoreError(describe(*job, QStringLiteral("remove")));
}
