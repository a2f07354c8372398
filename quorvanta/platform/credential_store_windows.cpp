// The platform's secret store on Windows: Credential Manager, one generic credential per key named
// "<service>/<key>". Credential Manager answers at once, so the calls complete without waiting.
#include "platform/credential_store.h"
#include "platform/windows_credentials.h"

namespace {

CredentialStoreError failure(const char* action, unsigned long code) {
  // The system's error number only; the stored value never appears in a message.
  return CredentialStoreError(
      QStringLiteral("Credential store: could not %1 (system error %2)").arg(QLatin1String(action)).arg(code));
}

}  // namespace

QCoro::Task<std::optional<QString>> KeychainCredentialStore::readValue(QString key) {
  const auto result = wincred::read(wincred::targetName(_service.toStdWString(), key.toStdWString()));
  if (result.status == wincred::Status::notFound) co_return std::nullopt;
  if (result.status != wincred::Status::ok) throw failure("read", result.error);
  co_return QString::fromUtf8(result.value.data(), qsizetype(result.value.size()));
}

QCoro::Task<> KeychainCredentialStore::writeValue(QString key, QString value) {
  unsigned long code = 0;
  const QByteArray utf8 = value.toUtf8();
  const auto status = wincred::write(wincred::targetName(_service.toStdWString(), key.toStdWString()),
                                     std::string(utf8.constData(), size_t(utf8.size())), &code);
  if (status != wincred::Status::ok) throw failure("write", code);
  co_return;
}

QCoro::Task<> KeychainCredentialStore::removeValue(QString key) {
  unsigned long code = 0;
  const auto status = wincred::remove(wincred::targetName(_service.toStdWString(), key.toStdWString()), &code);
  if (status == wincred::Status::failed) throw failure("remove", code);
  co_return;
}
