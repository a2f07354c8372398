#include "features/home/meeting_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

#include "features/home/meeting_list_access.h"
#include "features/home/meeting_list_model.h"
#include "l10n/l10n.h"
#include "ui/progress.h"

namespace {

constexpr int kListBottomSpace = 100;  // below the last row, kept free for the floating buttons

}  // namespace

HomeMeetingList::HomeMeetingList(QWidget* parent)
    : ui::InteractiveListView(parent), _delegate(new MeetingRowDelegate(this)) {
  installHomeListAccessibility();
  setItemDelegate(_delegate);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_Hover);
  _spin = ui::spinAnimation(viewport(), &_delegate->spinPhase);
}

MeetingListModel* HomeMeetingList::listModel() const { return _model; }

void HomeMeetingList::setListModel(MeetingListModel* model) {
  _model = model;
  setModel(model);
}

void HomeMeetingList::setRowWidget(int row, QWidget* widget) { placeRowWidget(this, row, widget); }

void HomeMeetingList::setSpinning(bool spinning) {
  if (spinning && _spin->state() != QAbstractAnimation::Running)
    _spin->start();
  else if (!spinning && _spin->state() == QAbstractAnimation::Running)
    _spin->stop();
}

void HomeMeetingList::tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers) {
  const HomeRow* row = _model ? _model->rowAt(index.row()) : nullptr;
  if (!row) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  if (_delegate->deleteRect(option, *row).contains(at)) {
    emit deleteRequested(index.row());
  } else if (_delegate->suggestionCloseRect(option, *row).contains(at)) {
    emit suggestionDismissed(index.row());
  } else if (_delegate->suggestionRect(option, *row).contains(at)) {
    emit suggestionAccepted(index.row());
  } else if (modifiers & Qt::ControlModifier) {
    emit rowLongPressed(index.row());
  } else if (modifiers & Qt::ShiftModifier) {
    emit rowRangeSelected(index.row());
  } else {
    emit rowTapped(index.row());
  }
}

QRect HomeMeetingList::deleteButtonRect(int rowIndex) const {
  const HomeRow* row = _model ? _model->rowAt(rowIndex) : nullptr;
  if (!row) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(_model->index(rowIndex));
  return _delegate->deleteRect(option, *row);
}

// The folder suggestion and its close button, and a draft's delete button, are reached with Tab
// after their row.
QList<ui::InteractiveListView::RowControl> HomeMeetingList::rowControls(const QModelIndex& index) const {
  const HomeRow* row = _model ? _model->rowAt(index.row()) : nullptr;
  if (!row) return {};
  if (offersDelete(*row)) return {{deleteButtonRect(index.row()), l10n(this)->deleteRecording(), -1}};
  const MeetingRow* meeting = row->as<MeetingRow>();
  if (!meeting || !meeting->suggestion) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  return {{_delegate->suggestionRect(option, *row), *meeting->suggestion, 12},
          {_delegate->suggestionCloseRect(option, *row), l10n(this)->dismiss(), -1}};
}

void HomeMeetingList::pressRowControl(const QModelIndex& index, int control) {
  const HomeRow* row = _model ? _model->rowAt(index.row()) : nullptr;
  if (row && offersDelete(*row))
    emit deleteRequested(index.row());
  else if (control == 0)
    emit suggestionAccepted(index.row());
  else
    emit suggestionDismissed(index.row());
}

bool HomeMeetingList::holdRow(const QModelIndex& index) {
  emit rowLongPressed(index.row());
  return true;
}

void HomeMeetingList::enterRow(const QModelIndex& index) { emit rowTapped(index.row()); }

bool HomeMeetingList::rowKeyPress(const QModelIndex& index, const QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
    emit rowLongPressed(index.row());
    return true;
  }
  if (event->key() == Qt::Key_Delete) {
    const HomeRow* row = _model ? _model->rowAt(index.row()) : nullptr;
    if (row && offersDelete(*row)) {
      emit deleteRequested(index.row());
      return true;
    }
  }
  return false;
}

// A meeting, a local meeting or a draft is known by its kind and id; cards and the texts that
// stand alone by their kind.
QString HomeMeetingList::rowIdentity(const QModelIndex& index) const {
  const HomeRow* row = _model ? _model->rowAt(index.row()) : nullptr;
  return row ? QString::number(int(row->kind())) + QLatin1Char(':') + row->id() : QString();
}

// Assistive technology reads the current row as focused. While the focus is elsewhere (the banner,
// a button) the row is set aside, so that the reader and the visible focus agree; it comes back
// with the focus.
void HomeMeetingList::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  if (!currentIndex().isValid() || !selectionModel()) return;
  _resumeRow = rowIdentity(currentIndex());
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void HomeMeetingList::focusInEvent(QFocusEvent* event) {
  if (selectionModel() && !currentIndex().isValid()) {
    const int resume = rowWithIdentity(_resumeRow);
    QModelIndex row = resume >= 0 ? model()->index(resume, 0) : QModelIndex();
    // From the keyboard, the first row the user can pick (not a card or the chip row).
    if (!row.isValid() && event->reason() != Qt::MouseFocusReason && model())
      for (int i = 0; i < model()->rowCount(); ++i)
        if (model()->flags(model()->index(i, 0)) & Qt::ItemIsSelectable) {
          row = model()->index(i, 0);
          break;
        }
    if (row.isValid()) selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
  }
  _resumeRow.clear();
  ui::InteractiveListView::focusInEvent(event);
}

// The list scrolls on past its last row by the space the floating buttons take, so that the last row
// can stand clear of them. The space is the view's and no row: assistive technology never meets it.
// It is added to the laid-out height before the scroll range is worked out from it, so that the
// scroll bar is shown or hidden once.
void HomeMeetingList::doItemsLayout() {
  _freshLayout = true;
  QListView::doItemsLayout();
}

void HomeMeetingList::updateGeometries() {
  const QSize laidOut = contentsSize();
  if (model() && model()->rowCount() > 0 && (_freshLayout || laidOut.height() != _paddedHeight)) {
    _paddedHeight = laidOut.height() + kListBottomSpace;
    resizeContents(laidOut.width(), _paddedHeight);
  }
  _freshLayout = false;
  QListView::updateGeometries();
}

void HomeMeetingList::scrollTo(const QModelIndex& index, ScrollHint hint) {
  ui::InteractiveListView::scrollTo(index, hint);
  if (!index.isValid() || hint != EnsureVisible) return;
  // A row brought into view at the foot stands above the floating buttons; the padded contents
  // always leave the room to scroll on.
  const QRect row = visualRect(index);
  const int clear = viewport()->height() - kListBottomSpace;
  if (row.bottom() >= clear && row.height() <= clear)
    verticalScrollBar()->setValue(verticalScrollBar()->value() + row.bottom() - clear + 1);
}

void HomeMeetingList::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  scheduleDelayedItemsLayout();  // wrapped texts and cards change height with the width
}
