#pragma once
// The chip row of the home list: all meetings, starred, shared with me, one chip per folder (a
// long press or the context menu opens the folder's sheet) and the new-folder chip.

#include <QList>
#include <QString>
#include <QWidget>

#include "features/home/meeting_list_model.h"

class HomeFolders;
class QHBoxLayout;
class QScrollArea;
class QTimer;
namespace ui {
class Chip;
}

class FolderChipRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLongPressMs = 500;

  explicit FolderChipRow(QWidget* parent = nullptr);
  // Shows the folders and which filters are on; the folder chips are made anew only when the
  // folders changed.
  void setState(const QList<qv::Folder>& folders, const ListFilter& filter);
  // Every chip in row order (tests, keyboard order).
  QList<ui::Chip*> chips() const;

 signals:
  void allChosen();
  void starredToggled();
  void sharedToggled();
  void folderChosen(const QString& id);
  void folderMenuRequested(const qv::Folder& folder);
  void newFolderRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuildFolders(const QList<qv::Folder>& folders);

  QScrollArea* _scroll;
  QHBoxLayout* _row;
  ui::Chip* _all;
  ui::Chip* _starred;
  ui::Chip* _shared;
  ui::Chip* _new;
  QList<ui::Chip*> _folderChips;
  QList<qv::Folder> _folders;
  QTimer* _longPress;
  ui::Chip* _pressed = nullptr;
  bool _longPressed = false;
};

// A chip row that sets the filter of `folders` and opens their folder actions.
FolderChipRow* folderChipsFor(HomeFolders* folders);
