/*
 * Shows the home list's filters as a scrolling row of chips and turns clicks, holds and
 * context-menu events on them into signals. The row keeps no filter of its own: a click only
 * emits, and the marks are set when setState is called with the folders and filter. Folder chips
 * and folders sit in two lists matched by index, which the long-press timer, the event filter and
 * setState rely on. folderChipsFor joins such a row to a HomeFolders, whose filter it reads and
 * sets.
 */
#include "features/home/folder_chips.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

#include "core/async.h"
#include "features/home/home_folders.h"
#include "features/home/meeting_list_view.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kChipGap = 8;            // the chips of a row
constexpr int kFolderChipWidest = 200;  // a folder's chip cuts its name short beyond this width

ui::Chip* makeChip(ui::Icon icon = ui::Icon::None, ui::Chip::Kind kind = ui::Chip::Kind::Choice) {
  auto* chip = new ui::Chip(QString(), kind);
  chip->setCheckable(true);
  chip->setIcon(icon);
  return chip;
}

// The text is set only when it differs, as setState runs this for the fixed chips on each call.
void setLabel(ui::Chip* chip, const QString& text) {
  if (chip->text() != text) chip->setText(text);
  chip->setAccessibleName(text);
}

}  // namespace

FolderChipRow::FolderChipRow(QWidget* parent) : QWidget(parent), _longPress(new QTimer(this)) {
  setFixedHeight(m::chipRowHeight);
  auto* inner = new QWidget;
  _row = new QHBoxLayout(inner);
  _row->setContentsMargins(m::symmetric(m::pagePadding, m::none));
  _row->setSpacing(kChipGap);
  _all = makeChip();
  // All and the folders are a choice; starred and shared narrow whichever of them is chosen, so
  // they are filters that carry a check mark while on.
  _starred = makeChip(ui::Icon::Star, ui::Chip::Kind::Filter);
  _shared = makeChip(ui::Icon::Inbox, ui::Chip::Kind::Filter);
  _new = new ui::Chip(QString());
  _new->setIcon(ui::Icon::Add);
  for (ui::Chip* chip : {_all, _starred, _shared, _new}) _row->addWidget(chip);
  _row->addStretch(1);

  _scroll = ui::chipScrollArea(inner, this);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  outer->addWidget(_scroll);

  connect(_all, &ui::Chip::clicked, this, &FolderChipRow::allChosen);
  connect(_starred, &ui::Chip::clicked, this, &FolderChipRow::starredToggled);
  connect(_shared, &ui::Chip::clicked, this, &FolderChipRow::sharedToggled);
  connect(_new, &ui::Chip::clicked, this, &FolderChipRow::newFolderRequested);

  _longPress->setSingleShot(true);
  _longPress->setInterval(kLongPressMs);
  connect(_longPress, &QTimer::timeout, this, [this] {
    const int index = int(_folderChips.indexOf(_pressed));
    // A rebuild during the hold takes the pressed chip out of the list; the lookup then gives -1
    // and no sheet opens.
    if (index < 0) return;
    _longPressed = true;
    _pressed->setDown(false);
    emit folderMenuRequested(_folders[index]);
  });
}

QList<ui::Chip*> FolderChipRow::chips() const {
  QList<ui::Chip*> all{_all, _starred, _shared};
  all << _folderChips << _new;
  return all;
}

void FolderChipRow::_rebuildFolders(const QList<qv::Folder>& folders) {
  // deleteLater keeps a chip alive until control is back in the event loop, so a rebuild reached
  // from a chip's own signal does not destroy its sender.
  for (ui::Chip* chip : _folderChips) chip->deleteLater();
  _folderChips.clear();
  _folders = folders;
  // The old chips are still in the layout here, so the new ones go in right before the new-folder
  // chip. With two old chips it sits at 5, and the new ones take 5, 6 and so on.
  int at = _row->indexOf(_new);
  for (const qv::Folder& folder : folders) {
    ui::Chip* chip = makeChip();
    setLabel(chip, folder.name);
    // A long name is cut short on the chip, so that the row's other chips stay in reach; the
    // whole name is its tooltip and its spoken name.
    chip->setMaximumWidth(kFolderChipWidest);
    if (chip->sizeHint().width() > kFolderChipWidest) chip->setToolTip(folder.name);
    const QString id = folder.id;
    connect(chip, &ui::Chip::clicked, this, [this, id] { emit folderChosen(id); });
    chip->installEventFilter(this);
    _row->insertWidget(at++, chip);
    _folderChips << chip;
  }
  // Folder chips are created after the new-folder chip, so the tab order has to be set by hand.
  // mid(3) skips the three fixed chips in front; without folders the new-folder chip follows
  // shared directly.
  QWidget* previous = _shared;
  for (ui::Chip* chip : chips().mid(3)) {
    setTabOrder(previous, chip);
    previous = chip;
  }
}

void FolderChipRow::setState(const QList<qv::Folder>& folders, const ListFilter& filter) {
  auto t = l10n(this);
  // The rebuild comes first, because the loop below pairs _folderChips[i] with _folders[i].
  if (folders != _folders || _folderChips.size() != folders.size()) _rebuildFolders(folders);
  setLabel(_all, t->chipAll());
  setLabel(_starred, t->chipStarred());
  setLabel(_shared, t->chipSharedWithMe());
  setLabel(_new, t->chipNewFolder());
  // All is marked only when nothing narrows the list: a chosen folder with starred on marks those
  // two chips and leaves All unmarked.
  _all->setChecked(!filter.folderId && !filter.starredOnly && !filter.sharedOnly);
  _starred->setChecked(filter.starredOnly);
  _shared->setChecked(filter.sharedOnly);
  for (int i = 0; i < _folderChips.size(); ++i) {
    ui::Chip* chip = _folderChips[i];
    // An unset folderId equals no id, so then no folder chip is selected. The row scrolls only
    // when a chip becomes selected; later calls with the same filter leave the user's scroll
    // position alone.
    const bool selected = filter.folderId == _folders[i].id;
    if (selected && !chip->isChecked()) ui::revealChip(_scroll, chip);  // a new folder's chip is at the end
    chip->setChecked(selected);
  }
  _new->setChecked(false);
}

// A left press starts the timer and still reaches the chip. Let go after 300 ms, the timer stops
// and the chip gets an ordinary release; held past 500 ms, the timer has set _longPressed and the
// release is swallowed, so no click follows the sheet.
bool FolderChipRow::eventFilter(QObject* watched, QEvent* event) {
  auto* chip = qobject_cast<ui::Chip*>(watched);
  const int index = chip ? int(_folderChips.indexOf(chip)) : -1;
  if (index < 0) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _pressed = chip;
        _longPressed = false;
        _longPress->start();
      }
      break;
    case QEvent::MouseButtonRelease:
      _longPress->stop();
      if (_longPressed && chip == _pressed) {
        _longPressed = false;
        _pressed = nullptr;
        return true;  // the press opened the folder's sheet: no choice of the chip
      }
      _pressed = nullptr;
      break;
    case QEvent::ContextMenu: emit folderMenuRequested(_folders[index]); return true;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void FolderChipRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The chips start where the list's centred column starts on wide windows.
  const int inset = m::pagePadding + std::max(0, (width() - m::formColumn) / 2);
  _row->setContentsMargins(m::symmetric(inset, m::none));
}

FolderChipRow* folderChipsFor(HomeFolders* folders) {
  auto* chips = new FolderChipRow;
  // Edits a copy of the current filter and sets it back whole, so an edit keeps the parts it does
  // not touch. All is the exception: it puts a default filter in place, which drops the folder,
  // starred and shared together.
  const auto change = [folders](auto edit) {
    ListFilter filter = folders->filter();
    edit(filter);
    folders->setFilter(filter);
  };
  QObject::connect(chips, &FolderChipRow::allChosen, folders, [change] { change([](ListFilter& f) { f = {}; }); });
  QObject::connect(chips, &FolderChipRow::starredToggled, folders,
                   [change] { change([](ListFilter& f) { f.starredOnly = !f.starredOnly; }); });
  QObject::connect(chips, &FolderChipRow::sharedToggled, folders,
                   [change] { change([](ListFilter& f) { f.sharedOnly = !f.sharedOnly; }); });
  QObject::connect(chips, &FolderChipRow::folderChosen, folders,
                   [change](const QString& id) { change([&id](ListFilter& f) { f.folderId = id; }); });
  QObject::connect(chips, &FolderChipRow::folderMenuRequested, folders,
                   [folders](const qv::Folder& folder) { spawn(folders->folderMenu(folder)); });
  QObject::connect(chips, &FolderChipRow::newFolderRequested, folders, [folders] { spawn(folders->newFolder()); });
  return chips;
}
