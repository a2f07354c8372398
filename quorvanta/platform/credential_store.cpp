/*
 * Puts a time limit around every store operation and implements the in-memory store. The public
 * read, write and remove start the matching virtual call and hand it to limited(), so a subclass
 * needs no timing code of its own. The in-memory store consults its switches in a fixed order:
 * hang first, then fail, then touch the values.
 */
#include "platform/credential_store.h"

#include "core/async.h"

CredentialStoreError::CredentialStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

template <typename T>
QCoro::Task<T> limited(QCoro::Task<T> call, std::chrono::milliseconds limit, const char* action) {
  // Copies both captures, since it may run after limited() has returned; action must point to
  // lasting text, as the literals passed below do. A read under the default limit gives "no answer
  // to read within 5000 ms".
  auto late = [limit, action] {
    return CredentialStoreError(QStringLiteral("Credential store: no answer to %1 within %2 ms")
                                    .arg(QLatin1String(action))
                                    .arg(qint64(limit.count())));
  };
  return withTimeLimit(std::move(call), limit, late);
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

QCoro::Task<> InMemoryCredentialStore::_hangIfAsked() {
  if (!neverAnswers) co_return;
  // Nothing completes this one, so the caller sees the time-limit error instead of an answer.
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
  // Removals share the failWrites switch with writes.
  if (failWrites) throw CredentialStoreError(QStringLiteral("Credential store: could not remove"));
  values.remove(key);
}
