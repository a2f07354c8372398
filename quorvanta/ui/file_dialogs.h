#pragma once
// The system's file dialogs, awaited without a nested event loop. The dialog opens window-modal
// and belongs to the window of the widget it is opened for, not to that widget: the page that
// asked may go away while the dialog is shown, and the dialog closes on its own terms. Its answer
// arrives through a Completer, so the awaiting coroutine resumes from the event loop like after
// any other wait.
//
// Usage (inside a screen's coroutine):
//   QPointer self = this;
//   const QStringList files = co_await ui::chooseFilesToOpen(this, tr("Logo"), QStringLiteral("*.png *.jpg"));
//   if (files.isEmpty() || !mounted(self)) co_return;   // the screen may be gone by now
//
//   const QString target = co_await ui::chooseFileToSave(this, subject, suggestedPath);
//   const QString folder = co_await ui::chooseFolder(this, title, startFolder);
//
// Never call QFileDialog::getOpenFileName and its siblings from a coroutine: their nested loop
// frees the dialog twice when its parent is destroyed meanwhile.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// Existing files to open (at most one unless `multiple`); `filter` as QFileDialog takes it
// ("Images (*.png *.jpg)"). Empty when cancelled or when the window went away.
QCoro::Task<QStringList> chooseFilesToOpen(QWidget* anchor, QString title, QString filter, bool multiple = false);

// A file to save to, starting at `suggested` (a path or a file name); empty when cancelled or when
// the window went away.
QCoro::Task<QString> chooseFileToSave(QWidget* anchor, QString title, QString suggested);

// An existing folder, starting at `start`; empty when cancelled or when the window went away.
QCoro::Task<QString> chooseFolder(QWidget* anchor, QString title, QString start);

}  // namespace ui
