// The system's file dialogs without a nested event loop. Usage: see file_dialogs.h.

#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>

#include "core/async.h"

namespace ui {

namespace {

// Opens a file dialog without blocking and hands its result back to an awaiting coroutine. Three
// thin wrappers choose the accept and file modes and await one shared routine, which ties the
// dialog to the anchor's window and turns its signals into a single list of paths. An empty list
// stands for cancelling, for a window that went away and for a null anchor.
QCoro::Task<QStringList> runFileDialog(QWidget* anchor, QString title, QString start, QString filter,
                                       QFileDialog::AcceptMode acceptMode, QFileDialog::FileMode fileMode) {
  QWidget* window = anchor ? anchor->window() : nullptr;
  if (!window) co_return {};
  // The window is the parent, so the anchor isn't needed once the dialog exists.
  auto* dialog = new QFileDialog(window, title, start, filter);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(acceptMode);
  dialog->setFileMode(fileMode);
  if (fileMode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
  Completer<QStringList> chosen;
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                   [chosen](const QStringList& files) { chosen.complete(files); });
  // Runs after accepting as well as cancelling, so `chosen` is completed more than once; this
  // empty list must not replace the files.
  QObject::connect(dialog, &QDialog::finished, dialog, [chosen] { chosen.complete({}); });
  // Closed with its window: nothing was chosen.
  QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete({}); });
  dialog->open();
  co_return co_await chosen;
}

}  // namespace

QCoro::Task<QStringList> chooseFilesToOpen(QWidget* anchor, QString title, QString filter, bool multiple) {
  co_return co_await runFileDialog(anchor, std::move(title), QString(), std::move(filter), QFileDialog::AcceptOpen,
                                   multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

QCoro::Task<QString> chooseFileToSave(QWidget* anchor, QString title, QString suggested) {
  const QStringList chosen = co_await runFileDialog(anchor, std::move(title), std::move(suggested), QString(),
                                                    QFileDialog::AcceptSave, QFileDialog::AnyFile);
  // value(0) turns an empty list into an empty string, where at(0) would be out of range.
  co_return chosen.value(0);
}

QCoro::Task<QString> chooseFolder(QWidget* anchor, QString title, QString start) {
  const QStringList chosen = co_await runFileDialog(anchor, std::move(title), std::move(start), QString(),
                                                    QFileDialog::AcceptOpen, QFileDialog::Directory);
  co_return chosen.value(0);
}

}  // namespace ui
