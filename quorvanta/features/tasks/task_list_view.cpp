#include "features/tasks/task_list_view.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/text_direction.h"

namespace m = ui::metrics;

namespace {

constexpr int kTaskRowHeight = 76;  // a task in the task list

// The check box's square inside a row.
QRect boxRect(const QRect& row, bool rtl) {
  const int x = rtl ? row.right() - m::listRowPadding - m::actionIconSize : row.left() + m::listRowPadding;
  return QRect(x, row.center().y() - m::actionIconSize / 2, m::actionIconSize, m::actionIconSize);
}

// The padding above and below a row's texts, and the gap between the title and the subtitle.
constexpr int kTextTop = 10;
constexpr int kTitleGap = 2;

// The check box: its corners when ticked and the tick inside it, the outline drawn within its
// square when not, and the room around it that still takes a tap.
struct CheckBoxStyle {
  qreal corner = 4;
  int tickInset = 3;
  qreal outlineWidth = 2, outlineCorner = 3;
  int tapRoom = 10;
};
constexpr CheckBoxStyle kCheckBox;

// The texts' column of a row.
QRect textRect(const QRect& row, bool rtl) {
  QRect text = row.adjusted(m::listRowPadding * 2 + m::actionIconSize, kTextTop,
                            -(m::listRowPadding * 2 + m::mediumIconSize), -kTextTop);
  if (rtl) text.moveLeft(row.left() + m::listRowPadding * 2 + m::mediumIconSize);
  return text;
}

// The height of one line of `text` in `font` as it is laid out: a fallback font that draws part of
// it (Thai, emoji) can be taller than the font itself.
qreal lineHeight(const QString& text, const QFont& font) {
  QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setNumColumns(int(layout.text().size()));
  layout.endLayout();
  return std::max<qreal>(line.height(), QFontMetricsF(font).height());
}

// Lays the subtitle out in at most two lines of `width`, starting at the start side of the row
// (`rtl`) in the text's own direction; answers the height of the lines laid out.
qreal layOutSubtitle(QTextLayout& layout, qreal width, bool rtl) {
  QTextOption option((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(ui::textDirection(layout.text(), rtl ? Qt::RightToLeft : Qt::LeftToRight));
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (int i = 0; i < 2; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return y;
}

// The subtitle as shown: the owner part, the due label and the meeting, cut to fit two lines.
QString subtitleOf(const QModelIndex& index, const QFontMetrics& metrics, int width) {
  const QString all = index.data(TaskListModel::OwnerPartRole).toString() +
                      index.data(TaskListModel::DueRole).toString() +
                      index.data(TaskListModel::MeetingPartRole).toString();
  return metrics.elidedText(all, Qt::ElideRight, width * 2 - metrics.averageCharWidth());
}

class TaskRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // As tall as its lines really are, and never less than the list's row height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = option.rect.width() > 0 ? option.rect.width() : option.widget ? option.widget->width() : 400;
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect text = textRect(QRect(0, 0, width, kTaskRowHeight), rtl);
    const QFont small = ui::font(ui::TextStyle::BodyMedium);
    QTextLayout subtitle(subtitleOf(index, QFontMetrics(small), text.width()), small);
    const qreal needed = kTextTop + lineHeight(index.data(Qt::DisplayRole).toString(), titleFont(index)) + kTitleGap +
                         layOutSubtitle(subtitle, text.width(), rtl) + kTextTop;
    return {width, std::max(kTaskRowHeight, int(std::ceil(needed)))};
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
      p->drawRoundedRect(box, kCheckBox.corner, kCheckBox.corner);
      ui::paintIcon(*p, ui::Icon::Check, box - m::uniform(kCheckBox.tickInset), s.onAccent());
    } else {
      const qreal in = kCheckBox.outlineWidth / 2;
      p->setPen(QPen(s.onSurfaceVariant(), kCheckBox.outlineWidth));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(box).adjusted(in, in, -in, -in), kCheckBox.outlineCorner, kCheckBox.outlineCorner);
    }
    const QRect chevron(rtl ? row.left() + m::listRowPadding : row.right() - m::listRowPadding - m::mediumIconSize,
                        row.center().y() - m::mediumIconSize / 2, m::mediumIconSize, m::mediumIconSize);
    ui::paintIcon(*p, ui::Icon::ChevronRight, chevron, s.onSurfaceVariant(), rtl);
    const QRect text = textRect(row, rtl);
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QFont title = titleFont(index);
    p->setFont(title);
    p->setPen(done ? ui::st::states.disabledContentOf(s) : s.onSurface());
    const QString titleText = index.data(Qt::DisplayRole).toString();
    const int titleHeight = int(std::ceil(lineHeight(titleText, title)));
    ui::drawText(p, QRect(text.left(), text.top(), text.width(), titleHeight), align | Qt::AlignVCenter, titleText,
                 ui::Elide::End);
    // The subtitle: the owner part, the due label (in the error colour when overdue), the meeting.
    const QFont small = ui::font(ui::TextStyle::BodyMedium);
    const QString owner = index.data(TaskListModel::OwnerPartRole).toString();
    const QString due = index.data(TaskListModel::DueRole).toString();
    const QString all = subtitleOf(index, QFontMetrics(small), text.width());
    QTextLayout layout(all, small);
    QTextCharFormat grey;
    grey.setForeground(s.onSurfaceVariant());
    if (index.data(TaskListModel::OverdueRole).toBool()) {
      QTextCharFormat red;
      red.setForeground(s.error());
      layout.setFormats({{0, int(owner.size()), grey},
                         {int(owner.size()), int(due.size()), red},
                         {int(owner.size() + due.size()), int(all.size()), grey}});
    } else {
      layout.setFormats({{0, int(all.size()), grey}});
    }
    layOutSubtitle(layout, text.width(), rtl);
    layout.draw(p, QPointF(text.left(), text.top() + titleHeight + kTitleGap));
    p->restore();
  }

 private:
  static QFont titleFont(const QModelIndex& index) {
    QFont title = ui::font(ui::TextStyle::BodyLarge);
    title.setStrikeOut(index.data(TaskListModel::DoneRole).toBool());
    return title;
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
    case Qt::AccessibleTextRole:
      return ui::spokenText(task.task.value_or(QString()) + QStringLiteral(", ") + sub.text());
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
  // Rows are as tall as their texts' lines, and those change with the width.
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setMouseTracking(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
}

void TaskListView::tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers) {
  const QRect box = boxRect(visualRect(index), layoutDirection() == Qt::RightToLeft) + m::uniform(kCheckBox.tapRoom);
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
