#include "features/tasks/task_list_view.h"

#include <QPainter>
#include <QTextLayout>

#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/text_direction.h"

namespace m = ui::metrics;

namespace {

// The check box's square inside a row.
QRect boxRect(const QRect& row, bool rtl) {
  const int x = rtl ? row.right() - m::listRowPadding - m::actionIconSize : row.left() + m::listRowPadding;
  return QRect(x, row.center().y() - m::actionIconSize / 2, m::actionIconSize, m::actionIconSize);
}

class TaskRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), m::taskRowHeight};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ui::Scheme& s = ui::Theme::scheme();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect row = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
      p->fillRect(row, ui::withAlpha(s.onSurface(), 0.06));
    const bool done = index.data(TaskListModel::DoneRole).toBool();
    const QRect box = boxRect(row, rtl);
    if (done) {
      p->setPen(Qt::NoPen);
      p->setBrush(s.accent());
      p->drawRoundedRect(box, 4, 4);
      ui::paintIcon(*p, ui::Icon::Check, box.adjusted(3, 3, -3, -3), s.onAccent());
    } else {
      p->setPen(QPen(s.onSurfaceVariant(), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 3, 3);
    }
    const QRect chevron(rtl ? row.left() + m::listRowPadding : row.right() - m::listRowPadding - 20,
                        row.center().y() - 10, 20, 20);
    ui::paintIcon(*p, ui::Icon::ChevronRight, chevron, s.onSurfaceVariant(), rtl);
    QRect text = row.adjusted(m::listRowPadding * 2 + m::actionIconSize, 10, -(m::listRowPadding * 2 + 20), -10);
    if (rtl) text = QRect(row.left() + m::listRowPadding * 2 + 20, row.top() + 10, text.width(), text.height());
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft);
    QFont title = ui::font(ui::TextStyle::BodyLarge);
    title.setStrikeOut(done);
    p->setFont(title);
    p->setPen(done ? ui::withAlpha(s.onSurface(), 0.38) : s.onSurface());
    const QFontMetrics tm(title);
    ui::drawText(p, QRect(text.left(), text.top(), text.width(), tm.height()), align | Qt::AlignVCenter,
                 index.data(Qt::DisplayRole).toString(), ui::Elide::End);
    // The subtitle: the owner part, the due label (in the error colour when overdue), the meeting.
    QFont small = ui::font(ui::TextStyle::BodyMedium);
    p->setFont(small);
    const QFontMetrics sm(small);
    const QRect sub(text.left(), text.top() + tm.height() + 2, text.width(), sm.height() * 2);
    QTextOption wrap(align);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QString owner = index.data(TaskListModel::OwnerPartRole).toString();
    const QString due = index.data(TaskListModel::DueRole).toString();
    const QString meeting = index.data(TaskListModel::MeetingPartRole).toString();
    if (index.data(TaskListModel::OverdueRole).toBool()) {
      // Three runs on one line: owner, overdue label, meeting (elided as a whole).
      const QString all = sm.elidedText(owner + due + meeting, Qt::ElideRight, sub.width() * 2 - sm.averageCharWidth());
      QTextLayout layout(all, small);
      QTextCharFormat red;
      red.setForeground(s.error());
      QTextCharFormat grey;
      grey.setForeground(s.onSurfaceVariant());
      layout.setFormats({{0, int(owner.size()), grey},
                         {int(owner.size()), int(due.size()), red},
                         {int(owner.size() + due.size()), int(all.size()), grey}});
      wrap.setTextDirection(ui::textDirection(all, option.direction));
      layout.setTextOption(wrap);
      layout.beginLayout();
      qreal y = 0;
      for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(sub.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
      }
      layout.endLayout();
      layout.draw(p, sub.topLeft());
    } else {
      p->setPen(s.onSurfaceVariant());
      const QString all = sm.elidedText(owner + due + meeting, Qt::ElideRight, sub.width() * 2 - sm.averageCharWidth());
      ui::drawText(p, sub, align | Qt::TextWordWrap, all);
    }
    p->restore();
  }
};

}  // namespace

void TaskListModel::setRows(QList<TaskRef> rows, bool underAll, QDateTime now) {
  beginResetModel();
  _rows = std::move(rows);
  _subtitles.clear();
  const auto texts = systemL10n();
  for (const TaskRef& task : _rows) _subtitles << taskSubtitle(*texts, *task, underAll, now);
  endResetModel();
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _rows.size()) return {};
  const qv::Task& task = *_rows[index.row()];
  const TaskSubtitle& sub = _subtitles[index.row()];
  switch (role) {
    case Qt::DisplayRole: return task.task.value_or(QString());
    case Qt::AccessibleTextRole: return task.task.value_or(QString()) + QStringLiteral(", ") + sub.text();
    case SubtitleRole: return sub.text();
    case DoneRole: return task.done;
    // The done mark, for assistive technology: a checked row.
    case Qt::CheckStateRole: return task.done ? Qt::Checked : Qt::Unchecked;
    case DueRole: return sub.due.value_or(QString());
    case OverdueRole: return sub.overdue;
    case OwnerPartRole: return sub.owner;
    case MeetingPartRole: return sub.meeting;
    default: return {};
  }
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
  // Checkable so that the row's done state is read; the row's own mark toggles it.
  return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsUserCheckable : Qt::NoItemFlags);
}

TaskListView::TaskListView(QWidget* parent) : ui::InteractiveListView(parent), _model(new TaskListModel(this)) {
  setModel(_model);
  setItemDelegate(new TaskRowDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  setMouseTracking(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
}

void TaskListView::tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers) {
  const QRect box = boxRect(visualRect(index), layoutDirection() == Qt::RightToLeft).adjusted(-10, -10, 10, 10);
  if (box.contains(at))
    emit toggleRequested(_model->task(index.row()));
  else
    emit openRequested(_model->task(index.row()));
}

void TaskListView::enterRow(const QModelIndex& index) { emit openRequested(_model->task(index.row())); }

void TaskListView::spaceRow(const QModelIndex& index) { emit toggleRequested(_model->task(index.row())); }

QString TaskListView::rowIdentity(const QModelIndex& index) const {
  const TaskRef task = _model->task(index.row());
  return task ? taskReminderKey(*task) : QString();
}
