#pragma once
// Sharing a text or files with a subject. The chooser that offers the choices is the
// application's own (copy, save a copy, open, e-mail, and the system's share dialog where there is
// one); these are the steps it runs. Copying and saving happen here; opening a file with its
// default program goes through the share plugin (channel "quorvanta/share_sheet": "openFile").
// A new e-mail is handed to the mail program with its attachments (xdg-email on Linux, Simple
// MAPI on Windows); where that fails, a mailto address without attachments goes through the
// plugin ("composeEmail").

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// What is being shared.
struct ShareRequest {
  QString text;
  QStringList files;  // absolute paths
  QString subject;
  QString note = {};  // a line the chooser shows under the subject (a link's expiry); not shared
};

// How saving a copy went: saved, or the system's own words for what failed ("Access is denied.").
struct CopyOutcome {
  bool saved = false;
  QString reason;  // empty when saved
  explicit operator bool() const { return saved; }
};

// How handing a new e-mail over went.
enum class MailOutcome {
  Composed,              // the mail program has it, with every file attached
  ComposedWithoutFiles,  // only the mailto address answered: the subject and body went, the files did not
  NotStarted,            // no mail program could be reached at all
};

class Share {
 public:
  virtual ~Share() = default;

  // The one in use; tests install their own (null restores the system's).
  static Share& instance();
  static void setInstance(Share* share);

  // Puts the text on the clipboard.
  virtual void copyText(const QString& text);
  // Copies `file` to `target` on a worker thread, replacing what is there; a failed copy leaves
  // the target as it was and says why.
  virtual QCoro::Task<CopyOutcome> saveCopy(QString file, QString target);
  // Opens the file with its default program. Only documents, audio, images and archives are
  // opened, never programs or scripts.
  virtual QCoro::Task<bool> openFile(QString file);
  // Starts a new e-mail in the mail program with the subject, the body and the files attached.
  virtual QCoro::Task<MailOutcome> email(QString subject, QString body, QStringList files);
  // The system's own share dialog, where the system offers one (Windows 10 and later).
  virtual bool systemShareAvailable() const;
  // Shows it for the top-level window `window` (its native handle) with the request's subject as
  // title, its text and its files; false when it could not be shown.
  virtual QCoro::Task<bool> systemShare(quintptr window, ShareRequest request);
};

// The copy behind Share::saveCopy, on the calling thread: written beside the target and moved into
// place.
CopyOutcome copyFileReplacing(const QString& file, const QString& target);

// The platform's mail program, reached directly: true when it took the message, false when it is
// missing or refused (the caller then falls back to a mailto address).
QCoro::Task<bool> composeInMailProgram(QString subject, QString body, QStringList files);
// Windows: the Simple MAPI library the mail program is reached through (mapi32.dll of the system
// folder when empty); tests name a library of their own. No effect elsewhere.
void setMailLibraryForTest(const QString& path);
// The system's share dialog of this platform (none but on Windows 10 and later).
bool systemShareDialogAvailable();
QCoro::Task<bool> showSystemShareDialog(quintptr window, ShareRequest request);
