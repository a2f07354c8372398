#pragma once
// The painted rows of home's list (meetings, local meetings, unsent recordings, the error and
// empty views), and where a row's own controls sit for the view's clicks and keys.

#include <QListView>
#include <QStyledItemDelegate>

struct HomeRow;

class MeetingRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit MeetingRowDelegate(QListView* view);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where a row shows its folder suggestion's label and close button (empty when none).
  QRect suggestionRect(const QStyleOptionViewItem& option, const HomeRow& row) const;
  QRect suggestionCloseRect(const QStyleOptionViewItem& option, const HomeRow& row) const;
  // Where a refused draft's row shows its delete button (empty for other rows).
  QRect deleteRect(const QStyleOptionViewItem& option, const HomeRow& row) const;
  // The centred content column of a row's rectangle.
  static QRect column(const QRect& rect);

  double spinPhase = 0;  // phase of the processing rings

 private:
  const HomeRow* rowOf(const QModelIndex& index) const;
  // A meeting's, a local meeting's, a draft's or a saving recording's row.
  void _paintListed(QPainter& p, const QStyleOptionViewItem& option, const HomeRow& row) const;
  QListView* _view;
};

