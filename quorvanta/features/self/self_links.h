#pragma once
// What the self space uses of other features, each through one function here.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class Navigator;
class QWidget;

// Pushes the meeting screen of a self note; completes when it closes.
QCoro::Task<> openNotePage(Navigator* navigator, QString meetingId);
// Opens the recorder for a note to self; true when a note was uploaded or kept as a draft.
QCoro::Task<bool> recordSelfNote(Navigator* navigator);
// Shows the sheet that promotes the note-to-self widget.
void showSelfWidgetPromo(QWidget* anchor);
