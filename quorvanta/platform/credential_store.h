#pragma once
// The protected credential store: one text per key, kept by the platform's secret store
// (Windows Credential Manager, Secret Service on Linux) through QtKeychain. The insecure
// plain-text fallback of QtKeychain is never used: without a secret store, reads and writes fail.
// Tests use the in-memory store.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A read, write or removal that the store refused.
class CredentialStoreError : public std::runtime_error {
 public:
  explicit CredentialStoreError(const QString& message);
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The text stored under the key; none when nothing is stored.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  // Removing a key that holds nothing succeeds.
  virtual QCoro::Task<> remove(QString key) = 0;
};

// The platform's secret store, under the service name "Quorvanta".
class KeychainCredentialStore final : public CredentialStore {
 public:
  explicit KeychainCredentialStore(QString service = QStringLiteral("Quorvanta"));
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

 private:
  QString _service;
};

// Keeps the values in memory; can be told to fail, to exercise the callers' failure paths.
class InMemoryCredentialStore final : public CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  QHash<QString, QString> values;
  bool failReads = false;
  bool failWrites = false;
};
