#pragma once
// The screens and sheets of other features that settings and search open. Each is reached
// through this one place so that it can be pointed at the real screen when that screen exists;
// until then each shows a page (or sheet) with its title.

#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

#include "platform/share.h"

class Navigator;
class QWidget;

// The meeting screen for a meeting id, on top of the current page.
QCoro::Task<> openMeetingDetail(Navigator* navigator, QString meetingId);
// The people list as a full page.
QCoro::Task<> openPeople(Navigator* navigator);
// The glossary sheet with the account's terms; completes when it closes.
QCoro::Task<> openGlossary(QWidget* anchor, QStringList terms);
// The privacy note.
QCoro::Task<> openPrivacy(QWidget* anchor);
// Hands files to the share chooser; completes when it closed. Replaceable in tests.
extern std::function<QCoro::Task<>(QWidget*, ShareRequest)> shareFiles;
// Tells the root gate that the account is gone (signed out or deleted); set by the application's
// composition root, nothing until then.
void setSignedOutHandler(std::function<void()> handler);
void reportSignedOut();
// Sends unsent recordings into the account signed in now, telling on `anchor` which one goes;
// true when every one was delivered. Set by the application's composition root (the drafts are
// the home screen's); until then nothing is sent.
using DraftSender = std::function<QCoro::Task<bool>(QWidget* anchor, QStringList drafts)>;
void setDraftSender(DraftSender sender);
QCoro::Task<bool> sendDrafts(QWidget* anchor, QStringList drafts);
