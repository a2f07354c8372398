#pragma once
// The one way the app shares a text or files: a small sheet titled with the subject (and the
// request's note under it) that offers the choices that fit (copy, save a copy, open, e-mail, and
// the system's share dialog where the system has one), runs the chosen step through the share
// layer (platform/share.h) and tells how it went. The text and the subject leave the app through
// outgoingText (l10n/bidi_text.h). An e-mail that could only go without its files says so and
// offers to save them.
//
// Usage (inside a screen's coroutine):
//   co_await openShareChooser(this, ShareRequest{text, {}, l10n(this)->minutesSubject(title)});
//   co_await openShareChooser(this, ShareRequest{QString(), {pdfPath}, subject});

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/share.h"

class QWidget;

// Opens the chooser over `anchor`'s window and runs the chosen step; completes when the step is
// done or the chooser was dismissed. Its failures are told to the user, never thrown.
QCoro::Task<> openShareChooser(QWidget* anchor, ShareRequest request);

// A way the chooser offers to share.
enum class ShareChoice {
  Copy,    // the text to the clipboard
  Save,    // a copy of each file where the user says
  Open,    // the files in the programs that open them
  Email,   // a message in the mail program
  System,  // the system's share dialog
};

// The choices offered for `request`, in the order shown: copy for a text, save and open for
// files, e-mail always, the system's dialog where the system has one.
QList<ShareChoice> shareChoices(const ShareRequest& request, bool systemShare);

// The file name offered when a copy of `file` is saved: the subject made safe as a file name on
// every system (at most 100 characters, cut between two characters, and short enough in bytes and
// UTF-16 units for every file system), with the file's own extension; the file's own name when
// the subject leaves nothing.
QString shareCopyName(const QString& subject, const QString& file);
