// A Simple MAPI library of the test's own: MAPISendMailW writes the message it is given (subject,
// text, attachments' paths and names, flags) as UTF-8 lines into the file named by the
// QV_FAKE_MAPI_RECORD environment variable, and answers QV_FAKE_MAPI_ANSWER (a MAPI result code;
// 2, MAPI_E_FAILURE, when unset).
#include <windows.h>

#include <string>

namespace {

struct RecipientWide {
  ULONG ulReserved;
  ULONG ulRecipClass;
  PWSTR lpszName;
  PWSTR lpszAddress;
  ULONG ulEIDSize;
  PVOID lpEntryID;
};
struct FileWide {
  ULONG ulReserved;
  ULONG flFlags;
  ULONG nPosition;
  PWSTR lpszPathName;
  PWSTR lpszFileName;
  PVOID lpFileType;
};
struct MessageWide {
  ULONG ulReserved;
  PWSTR lpszSubject;
  PWSTR lpszNoteText;
  PWSTR lpszMessageType;
  PWSTR lpszDateReceived;
  PWSTR lpszConversationID;
  ULONG flFlags;
  RecipientWide* lpOriginator;
  ULONG nRecipCount;
  RecipientWide* lpRecips;
  ULONG nFileCount;
  FileWide* lpFiles;
};

std::string utf8(const wchar_t* text) {
  if (!text) return "(none)";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring variable(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendMailW(ULONG_PTR, ULONG_PTR, MessageWide* message, ULONG flags, ULONG) {
  std::string record = "subject " + utf8(message->lpszSubject) + "\n" + "text " + utf8(message->lpszNoteText) + "\n";
  for (ULONG i = 0; i < message->nFileCount; ++i)
    record += "file " + utf8(message->lpFiles[i].lpszPathName) + " as " + utf8(message->lpFiles[i].lpszFileName) + "\n";
  record += "recipients " + std::to_string(message->nRecipCount) + " flags " + std::to_string(flags) + "\n";
  const std::wstring path = variable(L"QV_FAKE_MAPI_RECORD");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr);
    CloseHandle(file);
  }
  const std::wstring answer = variable(L"QV_FAKE_MAPI_ANSWER");
  return answer.empty() ? 2 : ULONG(std::stoul(answer));
}
