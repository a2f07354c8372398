#include "platform/windows_credentials.h"

#include <windows.h>
// windows.h first: wincred.h builds on its types.
#include <wincred.h>

#include <cstring>

namespace wincred {

namespace {
// The most secret bytes Windows keeps per credential since Windows 7 (mingw-w64's header still
// carries the older 512).
constexpr size_t kMaxSecretBytes = 5 * 512;
}  // namespace

std::wstring targetName(const std::wstring& service, const std::wstring& key) { return service + L"/" + key; }

Status write(const std::wstring& target, const std::string& utf8Value, unsigned long* error) {
  // Windows refuses a longer secret; the check here gives the same answer on every system that
  // offers the interface.
  if (utf8Value.size() > kMaxSecretBytes) {
    if (error) *error = ERROR_INVALID_PARAMETER;
    return Status::failed;
  }
  std::string secret = utf8Value;  // CredWriteW takes a non-const blob pointer
  CREDENTIALW cred{};
  cred.Type = CRED_TYPE_GENERIC;
  cred.TargetName = const_cast<wchar_t*>(target.c_str());
  cred.CredentialBlobSize = static_cast<DWORD>(secret.size());
  cred.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
  // Kept for this user on this computer; never roams to other computers.
  cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool ok = CredWriteW(&cred, 0);
  const DWORD code = ok ? 0 : GetLastError();
  SecureZeroMemory(secret.data(), secret.size());
  if (error) *error = code;
  return ok ? Status::ok : Status::failed;
}

ReadResult read(const std::wstring& target) {
  ReadResult result;
  PCREDENTIALW cred = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
    result.error = GetLastError();
    result.status = result.error == ERROR_NOT_FOUND ? Status::notFound : Status::failed;
    return result;
  }
  result.value.assign(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
  SecureZeroMemory(cred->CredentialBlob, cred->CredentialBlobSize);
  CredFree(cred);
  result.status = Status::ok;
  return result;
}

Status remove(const std::wstring& target, unsigned long* error) {
  if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) {
    if (error) *error = 0;
    return Status::ok;
  }
  const DWORD code = GetLastError();
  if (error) *error = code;
  return code == ERROR_NOT_FOUND ? Status::notFound : Status::failed;
}

}  // namespace wincred
