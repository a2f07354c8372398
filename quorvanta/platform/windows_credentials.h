#pragma once
// Windows Credential Manager, one generic credential per key. The value is the credential's
// secret, which Windows keeps encrypted for the signed-in user; nothing of it is written to a file
// of ours. Plain C++ over Win32 so that it can be tested without the toolkit.

#include <string>

namespace wincred {

enum class Status { ok, notFound, failed };

struct ReadResult {
  Status status = Status::failed;
  std::string value;        // UTF-8, when status is ok
  unsigned long error = 0;  // GetLastError() when status is failed
};

// The credential's target name for a key of a service: "<service>/<key>".
std::wstring targetName(const std::wstring& service, const std::wstring& key);

// Replaces the value stored under the target (the secret is the value's UTF-8 bytes). Values
// longer than Windows allows for a secret fail with the system's error.
Status write(const std::wstring& target, const std::string& utf8Value, unsigned long* error = nullptr);
ReadResult read(const std::wstring& target);
// Removing a target that holds nothing answers notFound.
Status remove(const std::wstring& target, unsigned long* error = nullptr);

}  // namespace wincred
