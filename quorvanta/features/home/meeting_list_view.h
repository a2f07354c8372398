#pragma once
// The home list on screen: a list view over MeetingListModel whose rows MeetingRowDelegate paints
// and whose cards and chip row are widgets placed on their rows.

#include <QListView>

#include "features/home/meeting_row_delegate.h"
#include "ui/interactive_list_view.h"

class QVariantAnimation;
class MeetingListModel;

class HomeMeetingList : public ui::InteractiveListView {
  Q_OBJECT
 public:
  explicit HomeMeetingList(QWidget* parent = nullptr);
  void setListModel(MeetingListModel* model);
  MeetingListModel* listModel() const;
  // The widget shown on a card row (owned by the view).
  void setRowWidget(int row, QWidget* widget);
  // Starts or stops the processing rings' animation.
  void setSpinning(bool spinning);
  // Lays rows out again after a card's height changed.
  void relayoutRows() { scheduleDelayedItemsLayout(); }
  // Where the row's delete button shows, in viewport coordinates (empty when it has none).
  QRect deleteButtonRect(int row) const;
  void doItemsLayout() override;
  // A row the keyboard brings into view at the foot stands above the floating buttons.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  void rowTapped(int row);  // also Enter and Space
  // A long press (also a right click, the menu key, Ctrl-click and Ctrl+Space): toggles the row's
  // selection.
  void rowLongPressed(int row);
  void rowRangeSelected(int row);  // Shift-click: selects up to the row
  void suggestionAccepted(int row);
  void suggestionDismissed(int row);
  void deleteRequested(int row);  // a draft's delete button (also from the keyboard), or Delete on its row

 protected:
  void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers) override;
  bool holdRow(const QModelIndex& index) override;
  void enterRow(const QModelIndex& index) override;
  bool rowKeyPress(const QModelIndex& index, const QKeyEvent* event) override;
  QString rowIdentity(const QModelIndex& index) const override;
  QList<RowControl> rowControls(const QModelIndex& index) const override;
  void pressRowControl(const QModelIndex& index, int control) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  MeetingListModel* _model = nullptr;
  QString _resumeRow;  // the current row's identity, set aside while the focus is elsewhere
  MeetingRowDelegate* _delegate;
  QVariantAnimation* _spin;
  bool _freshLayout = false;  // the layout has just set the contents' height, without the space below
  int _paddedHeight = -1;     // the contents' height with that space
};
