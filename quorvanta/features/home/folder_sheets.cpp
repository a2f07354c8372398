/*
 * Builds three layers, each a coroutine that puts its widgets together, waits on exec() and
 * returns what the chosen button or entry passed to done(). A result of none means closed without
 * a choice, which callers must keep apart from an empty text: a blank name in the dialog, no
 * folder in the move sheet. Names and folders are taken by value, so they stay valid while the
 * coroutine waits.
 */
#include "features/home/folder_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// One tappable entry of a sheet: an icon, a title and an optional line under it.
ui::Card* sheetEntry(ui::Icon icon, const QString& title, const QString& subtitle = QString()) {
  auto* entry = new ui::Card(ui::Card::Variant::Filled);
  entry->setClickable(true);
  entry->setColor(Qt::transparent);
  // Only the title becomes the card's accessible name; the subtitle stays a label of its own.
  entry->setAccessibleName(title);
  auto* row = new QHBoxLayout;
  auto* mark = new QLabel;
  mark->setPixmap(ui::icon(icon, ui::Theme::scheme().onSurfaceVariant(), m::iconSize).pixmap(m::iconSize, m::iconSize));
  row->addWidget(mark, 0, Qt::AlignVCenter);
  row->addSpacing(m::leadingGap);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  texts->addWidget(ui::label(title, ui::TextStyle::BodyLarge));
  if (!subtitle.isEmpty()) {
    auto* line = ui::label(subtitle, ui::TextStyle::BodySmall);
    line->setWordWrap(true);
    ui::setTextColor(line, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(line);
  }
  row->addLayout(texts, 1);
  entry->contentLayout()->addLayout(row);
  return entry;
}

}  // namespace

QCoro::Task<std::optional<QString>> folderNameDialog(QWidget* anchor, std::optional<QString> title, QString initial) {
  auto t = l10n(anchor);
  const QString heading = title.value_or(t->newFolderTitle());
  auto* dialog = new ui::ResultDialog<QString>(anchor);
  dialog->setTitle(heading);
  auto* field = new ui::TextField(t->folderNameHint());
  // Named as the dialog: its label is only an example of a name.
  field->lineEdit()->setAccessibleName(heading);
  field->lineEdit()->setAccessibleDescription(t->folderNameHint());
  // A name the service kept longer than it now takes is shown, and sent, whole.
  field->setText(initial);
  field->setMaxLength(kFolderNameMaxLength, t->folderNameTooLong());
  dialog->setContent(field);
  dialog->setInitialFocus(field->lineEdit());
  dialog->addCancelButton(t->cancel());
  ui::Button* save = dialog->appendButton(t->save(), ui::Button::Variant::Filled);
  // The button and the field's submit signal both end the dialog with the raw text; trimming waits
  // until after exec(), so the two ways share it.
  QObject::connect(save, &ui::Button::clicked, dialog, [dialog, field] { dialog->done(field->text()); });
  QObject::connect(field, &ui::TextField::submitted, dialog, [dialog, field] { dialog->done(field->text()); });
  const std::optional<QString> name = co_await dialog->exec();
  if (!name) co_return std::nullopt;
  // "  Work " returns "Work"; a text of spaces returns an empty text, not none.
  co_return name->trimmed();
}

QCoro::Task<std::optional<FolderMenuChoice>> folderMenuSheet(QWidget* anchor, QString folderName) {
  auto t = l10n(anchor);
  auto* sheet = new ui::ResultSheet<FolderMenuChoice>(anchor);
  sheet->setShowDragHandle(true);
  sheet->setAccessibleName(folderName);  // the sheet has no title: it is about this folder
  auto* content = new ui::SheetScaffold(QString());
  // Isolating the name keeps one written in the other direction from reordering the words around
  // it.
  auto* rename = sheetEntry(ui::Icon::Edit, t->renameQuoted(isolate(folderName)));
  auto* remove = sheetEntry(ui::Icon::Delete, t->deleteFolder(), t->deleteFolderSubtitle());
  QObject::connect(rename, &ui::Card::clicked, sheet, [sheet] { sheet->done(FolderMenuChoice::Rename); });
  QObject::connect(remove, &ui::Card::clicked, sheet, [sheet] { sheet->done(FolderMenuChoice::Delete); });
  content->addWidget(rename);
  content->addWidget(remove);
  sheet->setContent(content);
  // With the focus on rename, a key pressed right after opening does not land on delete, which
  // ends the sheet without a further question.
  sheet->setInitialFocus(rename);
  co_return co_await sheet->exec();
}

QCoro::Task<std::optional<QString>> moveToFolderSheet(QWidget* anchor, QList<qv::Folder> folders) {
  auto t = l10n(anchor);
  auto* sheet = new ui::ResultSheet<QString>(anchor);
  sheet->setShowDragHandle(true);
  sheet->setAccessibleName(t->moveToFolder());
  auto* content = new ui::SheetScaffold(QString());
  auto* none = sheetEntry(ui::Icon::Inbox, t->noFolderAll());
  // QString() is a value here, so the result holds an empty text, while closing the sheet gives a
  // result that holds nothing. Check that there is a result before looking at its text.
  QObject::connect(none, &ui::Card::clicked, sheet, [sheet] { sheet->done(QString()); });
  content->addWidget(none);
  for (const qv::Folder& folder : folders) {
    // The id is copied into the handler, which runs after this loop and its `folder` reference are
    // over.
    const QString id = folder.id;
    auto* entry = sheetEntry(ui::Icon::Folder, folder.name);
    QObject::connect(entry, &ui::Card::clicked, sheet, [sheet, id] { sheet->done(id); });
    content->addWidget(entry);
  }
  sheet->setContent(content);
  sheet->setInitialFocus(none);
  co_return co_await sheet->exec();
}
