#pragma once
// The protected credential store: one text per key, kept by the platform's secret store: Windows
// Credential Manager (called directly), the Secret Service on Linux (through QtKeychain). The
// insecure plain-text fallback of QtKeychain is never used: without a secret store, reads and
// writes fail.
// Every call has a time limit: a secret store that waits for a password prompt nobody answers (a
// locked keyring on a new machine) fails the call instead of holding the caller forever.
// Tests use the in-memory store.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

// A read, write or removal that the store refused or did not answer in time.
class CredentialStoreError : public std::runtime_error {
 public:
  explicit CredentialStoreError(const QString& message);
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The text stored under the key; none when nothing is stored.
  QCoro::Task<std::optional<QString>> read(QString key);
  QCoro::Task<> write(QString key, QString value);
  // Removing a key that holds nothing succeeds.
  QCoro::Task<> remove(QString key);

  // How long one call may take before it fails with CredentialStoreError (default 5 s).
  void setTimeLimit(std::chrono::milliseconds limit) { _timeLimit = limit; }
  std::chrono::milliseconds timeLimit() const { return _timeLimit; }

 protected:
  virtual QCoro::Task<std::optional<QString>> readValue(QString key) = 0;
  virtual QCoro::Task<> writeValue(QString key, QString value) = 0;
  virtual QCoro::Task<> removeValue(QString key) = 0;

 private:
  std::chrono::milliseconds _timeLimit{5000};
};

// The platform's secret store, under the service name "Quorvanta".
class KeychainCredentialStore final : public CredentialStore {
 public:
  explicit KeychainCredentialStore(QString service = QStringLiteral("Quorvanta"));

 protected:
  QCoro::Task<std::optional<QString>> readValue(QString key) override;
  QCoro::Task<> writeValue(QString key, QString value) override;
  QCoro::Task<> removeValue(QString key) override;

 private:
  QString _service;
};

// Keeps the values in memory; can be told to fail or to never answer, to exercise the callers'
// failure paths.
class InMemoryCredentialStore final : public CredentialStore {
 public:
  QHash<QString, QString> values;
  bool failReads = false;
  bool failWrites = false;
  bool neverAnswers = false;

 protected:
  QCoro::Task<std::optional<QString>> readValue(QString key) override;
  QCoro::Task<> writeValue(QString key, QString value) override;
  QCoro::Task<> removeValue(QString key) override;

 private:
  QCoro::Task<> _hangIfAsked();
};
