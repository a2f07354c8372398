// The mail program and the system's share dialog on Windows. A new message goes to the default
// mail program through Simple MAPI (MAPISendMailW, or MAPISendMail where only the older entry
// exists), with the files attached; it runs on a worker thread, since the mail program's window
// keeps the call until it closes.
#include "platform/share.h"
#include "core/async.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <windows.h>
// windows.h first: mapi.h uses its types.
#include <mapi.h>

#include <string>
#include <vector>

namespace {

// The wide forms of Simple MAPI's records, as Windows 8 and later define them.
struct MapiRecipDescWide {
  ULONG ulReserved;
  ULONG ulRecipClass;
  PWSTR lpszName;
  PWSTR lpszAddress;
  ULONG ulEIDSize;
  PVOID lpEntryID;
};
struct MapiFileDescWide {
  ULONG ulReserved;
  ULONG flFlags;
  ULONG nPosition;
  PWSTR lpszPathName;
  PWSTR lpszFileName;
  PVOID lpFileType;
};
struct MapiMessageWide {
  ULONG ulReserved;
  PWSTR lpszSubject;
  PWSTR lpszNoteText;
  PWSTR lpszMessageType;
  PWSTR lpszDateReceived;
  PWSTR lpszConversationID;
  FLAGS flFlags;
  MapiRecipDescWide* lpOriginator;
  ULONG nRecipCount;
  MapiRecipDescWide* lpRecips;
  ULONG nFileCount;
  MapiFileDescWide* lpFiles;
};
using SendMailWide = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, MapiMessageWide*, FLAGS, ULONG);

constexpr ULONG kNoPosition = 0xFFFFFFFF;  // the attachment is not placed inside the text

QString& mailLibrary() {
  static QString path;
  return path;
}

std::wstring wide(const QString& text) { return text.toStdWString(); }
std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

ULONG sendWide(SendMailWide send, const QString& subject, const QString& body, const QStringList& files) {
  std::wstring s = wide(subject), b = wide(body);
  std::vector<std::wstring> paths, names;
  for (const QString& f : files) {
    paths.push_back(wide(QDir::toNativeSeparators(f)));
    names.push_back(wide(QFileInfo(f).fileName()));
  }
  std::vector<MapiFileDescWide> attached(files.size());
  for (size_t i = 0; i < attached.size(); ++i)
    attached[i] = {0, 0, kNoPosition, paths[i].data(), names[i].data(), nullptr};
  MapiMessageWide message{};
  message.lpszSubject = s.empty() ? nullptr : s.data();
  message.lpszNoteText = b.empty() ? nullptr : b.data();
  message.nFileCount = ULONG(attached.size());
  message.lpFiles = attached.empty() ? nullptr : attached.data();
  return send(0, 0, &message, MAPI_DIALOG | MAPI_LOGON_UI, 0);
}

ULONG sendLocal(LPMAPISENDMAIL send, const QString& subject, const QString& body, const QStringList& files) {
  std::string s = local(subject), b = local(body);
  std::vector<std::string> paths, names;
  for (const QString& f : files) {
    paths.push_back(local(QDir::toNativeSeparators(f)));
    names.push_back(local(QFileInfo(f).fileName()));
  }
  std::vector<MapiFileDesc> attached(files.size());
  for (size_t i = 0; i < attached.size(); ++i)
    attached[i] = {0, 0, kNoPosition, paths[i].data(), names[i].data(), nullptr};
  MapiMessage message{};
  message.lpszSubject = s.empty() ? nullptr : s.data();
  message.lpszNoteText = b.empty() ? nullptr : b.data();
  message.nFileCount = ULONG(attached.size());
  message.lpFiles = attached.empty() ? nullptr : attached.data();
  return send(0, 0, &message, MAPI_DIALOG | MAPI_LOGON_UI, 0);
}

// True when the mail program took the message (or the user closed it unsent: that is their
// choice, not a failure to fall back from).
bool sendWithMapi(const QString& library, const QString& subject, const QString& body, const QStringList& files) {
  HMODULE mapi = library.isEmpty() ? LoadLibraryExW(L"mapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)
                                   : LoadLibraryExW(wide(QDir::toNativeSeparators(library)).c_str(), nullptr,
                                                    LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!mapi) return false;
  ULONG result = MAPI_E_FAILURE;
  if (auto wideSend = reinterpret_cast<SendMailWide>(reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMailW"))))
    result = sendWide(wideSend, subject, body, files);
  else if (auto localSend =
               reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMail"))))
    result = sendLocal(localSend, subject, body, files);
  FreeLibrary(mapi);
  return result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT;
}

}  // namespace

QCoro::Task<bool> composeInMailProgram(QString subject, QString body, QStringList files) {
  const QString library = mailLibrary();
  co_return co_await QtConcurrent::run(
      &workers(),
      [library, subject, body, files] { return sendWithMapi(library, subject, body, files); });
}

void setMailLibraryForTest(const QString& path) { mailLibrary() = path; }

// The system's share dialog is reached through IDataTransferManagerInterop, whose header
// (shareinteropapi.h) this tool chain does not carry: the choice is left out of such builds.
bool systemShareDialogAvailable() { return false; }

QCoro::Task<bool> showSystemShareDialog(quintptr, ShareRequest) { co_return false; }

#endif
