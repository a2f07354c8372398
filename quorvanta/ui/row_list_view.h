#pragma once
// The kit's row list view: a long list of painted rows (a QListView over RowListModel), so that a
// list of a thousand items costs a model reset and the rows on screen, never a widget per row.
//
// A row has a leading mark (an icon, a tinted disc with an icon or a letter, or a check circle),
// a title and a subtitle (each wrapped to a few lines and elided), a pin mark and trailing icon
// buttons. Section headers and centred notes are rows too; they are neither focusable nor
// clickable.
//
// Usage:
//   auto* list = new ui::RowListView;
//   list->setAccessibleName(texts->…);
//   connect(list, &ui::RowListView::rowActivated, this, [this](const ui::ListRow& row) { … });
//   connect(list, &ui::RowListView::actionTriggered, this, [this](const ui::ListRow& row, const QString& id) { … });
//   list->rows()->setRows(rows);   // rebuild: one reset, the keyboard's current row kept by key
//
// Mouse: a tap (press and release on the same row, not a drag) activates the row or the action
// under the pointer; holding the press for kLongPressMs or a right click asks for the row's menu
// (InteractiveListView). Keyboard: Enter activates; Space triggers the row's check action when it
// has one, else activates; the menu key or Shift+F10 asks for the menu; Delete asks to delete. A
// screen reader sees each row as a list item named by its accessible text; a row with a check
// circle is checkable, and checked while ticked.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "ui/icons.h"
#include "ui/interactive_list_view.h"
#include "ui/theme.h"

namespace ui {

// A row list's measures: a row's padding at its ends and above and below its texts, the leading
// mark's slot and the gap after it (and before the actions), a section header's room above and
// below, a note's room above and below, and the focus outline's width and corners.
struct RowListStyle {
  int side;
  int vertical;
  int leading;
  int gap;
  int headerTop;
  int headerBottom;
  int noteTop;
  int noteBottom;
  int focusWidth;
  int corner;
};

namespace st {
inline constexpr RowListStyle rowList{.side = 12,
                                      .vertical = 10,
                                      .leading = 40,
                                      .gap = 12,
                                      .headerTop = 16,
                                      .headerBottom = 4,
                                      .noteTop = 48,
                                      .noteBottom = 24,
                                      .focusWidth = 2,
                                      .corner = 8};
}  // namespace st

// An icon button painted at a row's end: its icon, its name (read by a screen reader through the
// row's text) and the id the view reports when it is tapped.
struct RowAction {
  Icon icon = Icon::None;
  QString name;
  QString id;
};

struct ListRow {
  enum class Kind { Item, Header, Note };
  enum class Leading { None, Icon, Disc, FilledDisc, Letter, Check };

  Kind kind = Kind::Item;
  QString key;  // stable identity: the keyboard's current row follows it across rebuilds
  QString title;
  QString subtitle;
  int titleLines = 2;
  int subtitleLines = 2;
  Leading leading = Leading::None;
  Icon icon = Icon::None;
  QString letter;          // Leading::Letter
  bool checked = false;    // Leading::Check
  QString checkAction;     // the id a tap on the check circle (or Space) reports
  bool struck = false;     // a done item: struck through and dimmed
  bool pinned = false;     // a pin before the title
  bool enabled = true;     // a disabled row is shown dimmed and does nothing
  ColorRole subtitleColor = ColorRole::OnSurfaceVariant;  // also a header's text colour
  QList<RowAction> actions;
  QString payload;         // whatever the screen needs to find the row's record again
};

class RowListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { RowKeyRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;

  void setRows(QList<ListRow> rows);
  const QList<ListRow>& rows() const { return _rows; }
  const ListRow* rowAt(int row) const { return row >= 0 && row < _rows.size() ? &_rows[row] : nullptr; }
  // The first row with the key; -1 when none.
  int rowOf(const QString& key) const;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QList<ListRow> _rows;
};

class RowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit RowDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Where a row paints its check circle and its actions (in the row's direction).
  static QRect checkRect(const QRect& row, const ListRow& data, Qt::LayoutDirection direction);
  static QRect actionRect(const QRect& row, int action, Qt::LayoutDirection direction);
};

class RowListView : public InteractiveListView {
  Q_OBJECT
 public:
  explicit RowListView(QWidget* parent = nullptr);
  RowListModel* rows() const { return _model; }
  // The row the keyboard is on, if any.
  const ListRow* currentRow() const { return _model->rowAt(currentIndex().row()); }

 signals:
  void rowActivated(const ui::ListRow& row);
  void actionTriggered(const ui::ListRow& row, const QString& id);
  void menuRequested(const ui::ListRow& row);
  void deleteRequested(const ui::ListRow& row);

 protected:
  void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers) override;
  bool holdRow(const QModelIndex& index) override;
  void enterRow(const QModelIndex& index) override;
  void spaceRow(const QModelIndex& index) override;
  bool rowKeyPress(const QModelIndex& index, const QKeyEvent* event) override;
  QString rowIdentity(const QModelIndex& index) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  RowListModel* _model;
  int _scroll = 0;  // kept across a rebuild
};

}  // namespace ui
