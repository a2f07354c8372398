#include "platform/credential_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>

#include "core/async.h"

CredentialStoreError::CredentialStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

template <typename T>
QCoro::Task<T> limited(QCoro::Task<T> call, std::chrono::milliseconds limit, const char* action) {
  auto late = [limit, action] {
    return CredentialStoreError(QStringLiteral("Credential store: no answer to %1 within %2 ms")
                                    .arg(QLatin1String(action))
                                    .arg(qint64(limit.count())));
  };
  return withTimeLimit(std::move(call), limit, late);
}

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

QCoro::Task<std::optional<QString>> CredentialStore::read(QString key) {
  return limited(readValue(std::move(key)), _timeLimit, "read");
}

QCoro::Task<> CredentialStore::write(QString key, QString value) {
  return limited(writeValue(std::move(key), std::move(value)), _timeLimit, "write");
}

QCoro::Task<> CredentialStore::remove(QString key) {
  return limited(removeValue(std::move(key)), _timeLimit, "remove");
}

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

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

QCoro::Task<> InMemoryCredentialStore::_hangIfAsked() {
  if (!neverAnswers) co_return;
  Completer<bool> never;
  co_await never;
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::readValue(QString key) {
  co_await _hangIfAsked();
  if (failReads) throw CredentialStoreError(QStringLiteral("Credential store: could not read"));
  const auto it = values.constFind(key);
  if (it == values.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> InMemoryCredentialStore::writeValue(QString key, QString value) {
  co_await _hangIfAsked();
  if (failWrites) throw CredentialStoreError(QStringLiteral("Credential store: could not write"));
  values.insert(key, value);
}

QCoro::Task<> InMemoryCredentialStore::removeValue(QString key) {
  co_await _hangIfAsked();
  if (failWrites) throw CredentialStoreError(QStringLiteral("Credential store: could not remove"));
  values.remove(key);
}
