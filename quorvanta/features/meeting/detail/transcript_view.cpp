#include "features/meeting/detail/transcript_view.h"

#include "l10n/l10n.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kTranscriptPadding = 20;     // the list's sides
constexpr int kMarkSize = 14;              // a star on a transcript entry
constexpr int kTranscriptNameHeight = 26;  // a transcript entry's name line

constexpr double kLineHeight = 1.4;

QFont nameFont() { return ui::font(ui::TextStyle::LabelLarge, m::extraBold); }
QFont clockFont() { return ui::font(ui::TextStyle::LabelSmall, m::bold); }
QFont textFont() { return ui::font(ui::TextStyle::BodyLarge); }
QFont hintFont() { return ui::font(ui::TextStyle::BodySmall); }

// Lays `text` out in lines of `width`; the lines are placed `lineHeight` apart. Returns the height.
qreal layoutLines(QTextLayout& layout, int width, qreal lineHeight, Qt::LayoutDirection dir = Qt::LeftToRight) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Each text keeps its own direction (its punctuation stays in place); the lines sit at the
  // layout's leading edge.
  option.setTextDirection(ui::textDirection(layout.text(), dir));
  option.setAlignment(Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
    y += lineHeight;
  }
  layout.endLayout();
  return y;
}

qreal lineHeightOf(const QFont& font) { return std::ceil(QFontMetricsF(font).height() * kLineHeight); }

// A rectangle of a left-to-right row placed for the row's direction.
QRect placed(const QRect& r, const QRect& row, bool rtl) {
  if (!rtl) return r;
  return QRect(row.left() + (row.right() - r.right()), r.top(), r.width(), r.height());
}

struct RowGeometry {
  QRect box;    // the row's box (highlight or tint)
  QRect name;   // the speaker's name
  QRect clock;  // the start time (a chip while the recording plays)
  QRect star;
  QRect text;
};

RowGeometry geometryOf(const QRect& rowRect, const QString& name, const QString& clock, bool chip) {
  RowGeometry g;
  g.box = rowRect.adjusted(kTranscriptPadding, m::itemGap / 2, -kTranscriptPadding, -m::itemGap / 2);
  const QRect inner =
      g.box.adjusted(m::cardPaddingCompact, m::cardPaddingCompact, -m::cardPaddingCompact, -m::cardPaddingCompact);
  const int nameW = std::min(QFontMetrics(nameFont()).horizontalAdvance(name) + 2, inner.width() * 3 / 5);
  g.name = QRect(inner.left(), inner.top(), nameW, kTranscriptNameHeight);
  const int clockW = QFontMetrics(clockFont()).horizontalAdvance(clock) + 2;
  const int chipW = chip ? 8 + m::inlineIconSize + 4 + clockW + 10 : clockW;
  g.clock = QRect(g.name.right() + 10, inner.top() + (chip ? 1 : 0), chipW, kTranscriptNameHeight - (chip ? 2 : 0));
  g.star = QRect(g.clock.right() + 8, inner.top() + (kTranscriptNameHeight - kMarkSize) / 2, kMarkSize, kMarkSize);
  g.text = QRect(inner.left(), inner.top() + kTranscriptNameHeight + 4, inner.width(),
                 inner.height() - kTranscriptNameHeight - 4);
  return g;
}

class TranscriptDelegate : public QStyledItemDelegate {
 public:
  explicit TranscriptDelegate(TranscriptView* view) : QStyledItemDelegate(view), _view(view) {}

  void clearHeights() { _heights.clear(); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = _view->viewport()->width();
    if (width != _width) {
      _heights.clear();
      _width = width;
    }
    auto it = _heights.constFind(index.row());
    if (it == _heights.constEnd()) it = _heights.insert(index.row(), measure(index, width));
    Q_UNUSED(option);
    return {width, *it};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ui::Scheme& s = ui::Theme::scheme();
    const bool rtl = option.direction == Qt::RightToLeft;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (index.row() == 0) {
      const QRect r =
          option.rect.adjusted(kTranscriptPadding, kTranscriptPadding, -kTranscriptPadding, -m::itemGap / 2);
      p->setFont(hintFont());
      p->setPen(s.outline());
      p->drawText(r, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap,
                  index.data(MeetingTranscriptModel::HintRole).toString());
      p->restore();
      return;
    }
    const auto* model = static_cast<const MeetingTranscriptModel*>(index.model());
    const QString name = index.data(MeetingTranscriptModel::NameRole).toString();
    const QString clock = index.data(MeetingTranscriptModel::ClockRole).toString();
    const QColor color = index.data(MeetingTranscriptModel::ColorRole).value<QColor>();
    const bool chip = model->hasAudio();
    const RowGeometry g = geometryOf(option.rect, name, clock, chip);
    QColor under = s.surface();  // what the speaker's name is read on
    if (index.data(MeetingTranscriptModel::HighlightRole).toBool()) {
      under = ui::blend(s.surface(), s.accent(), 0.14);
      p->setPen(QPen(ui::withAlpha(s.accent(), 0.4), 1));
      p->setBrush(ui::withAlpha(s.accent(), 0.14));
      p->drawRoundedRect(QRectF(g.box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    } else if (model->pastel()) {
      under = ui::blend(s.surface(), color, 0.1);
      p->setPen(Qt::NoPen);
      p->setBrush(ui::withAlpha(color, 0.1));
      p->drawRoundedRect(g.box, 12, 12);
    }
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(s.outline(), 1, Qt::DashLine));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(g.box).adjusted(1.5, 1.5, -1.5, -1.5), 11, 11);
    }
    const Qt::Alignment along = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p->setFont(nameFont());
    p->setPen(ui::readableOn(color, under));
    const QRect nameR = placed(g.name, option.rect, rtl);
    ui::drawText(p, nameR, int(along), name, ui::Elide::End);
    const QRect clockR = placed(g.clock, option.rect, rtl);
    p->setFont(clockFont());
    if (chip) {
      p->setPen(Qt::NoPen);
      p->setBrush(ui::withAlpha(s.accent(), 0.12));
      p->drawRoundedRect(clockR, 8, 8);
      const QRect icon(rtl ? clockR.right() - 8 - m::inlineIconSize : clockR.left() + 8,
                       clockR.center().y() - m::inlineIconSize / 2 + 1, m::inlineIconSize, m::inlineIconSize);
      ui::paintIcon(*p, ui::Icon::Play, icon, s.accent(), rtl);
      p->setPen(s.accent());
      const QRect label = rtl ? clockR.adjusted(10, 0, -(8 + m::inlineIconSize + 4), 0)
                              : clockR.adjusted(8 + m::inlineIconSize + 4, 0, -10, 0);
      p->drawText(label, Qt::AlignCenter, clock);
    } else {
      p->setPen(s.outline());
      p->drawText(clockR, along, clock);
    }
    if (index.data(MeetingTranscriptModel::MarkedRole).toBool())
      ui::paintIcon(*p, ui::Icon::StarFilled, placed(g.star, option.rect, rtl), s.accent());
    QTextLayout layout(index.data(Qt::DisplayRole).toString(), textFont());
    layoutLines(layout, g.text.width(), lineHeightOf(textFont()), option.direction);
    p->setPen(s.onSurface());
    layout.draw(p, g.text.topLeft());
    p->restore();
  }

 private:
  int measure(const QModelIndex& index, int width) const {
    if (index.row() == 0) {
      const QRect r = QFontMetrics(hintFont())
                          .boundingRect(QRect(0, 0, width - 2 * kTranscriptPadding, 10000), Qt::TextWordWrap,
                                        index.data(MeetingTranscriptModel::HintRole).toString());
      return kTranscriptPadding + r.height() + m::itemGap;
    }
    QTextLayout layout(index.data(Qt::DisplayRole).toString(), textFont());
    const qreal h = layoutLines(layout, std::max(40, width - 2 * kTranscriptPadding - 2 * m::cardPaddingCompact),
                                lineHeightOf(textFont()));
    return m::itemGap + 2 * m::cardPaddingCompact + kTranscriptNameHeight + 4 + int(std::ceil(h));
  }

  TranscriptView* _view;
  mutable QHash<int, int> _heights;
  mutable int _width = -1;
};

}  // namespace

void MeetingTranscriptModel::setRows(QList<TranscriptRow> rows, QString hint, bool hasAudio, bool pastel) {
  beginResetModel();
  _rows = std::move(rows);
  _hint = std::move(hint);
  _hasAudio = hasAudio;
  _pastel = pastel;
  endResetModel();
}

void MeetingTranscriptModel::touch(std::optional<int> segment) {
  if (!segment || *segment < 0 || *segment >= _rows.size()) return;
  const QModelIndex i = index(*segment + 1);
  emit dataChanged(i, i, {HighlightRole});
}

void MeetingTranscriptModel::setHighlights(std::optional<int> focus, std::optional<int> playing) {
  const auto oldFocus = _focus, oldPlaying = _playing;
  _focus = focus;
  _playing = playing;
  for (auto s : {oldFocus, oldPlaying, focus, playing}) touch(s);
}

QVariant MeetingTranscriptModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.row() == 0) {
    if (role == HintRole || role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return _hint;
    return {};
  }
  const int i = index.row() - 1;
  if (i >= _rows.size()) return {};
  const TranscriptRow& r = _rows[i];
  switch (role) {
    case Qt::DisplayRole: return r.text;
    case Qt::AccessibleTextRole:
      // The ★ of a moment marked while recording is read after the clock.
      return r.name + QStringLiteral(", ") + r.clock +
             (r.marked ? QStringLiteral(", ") + systemL10n()->mark() : QString()) + QStringLiteral(": ") + r.text;
    case SpeakerRole: return r.speaker;
    case NameRole: return r.name;
    case ColorRole: return r.color;
    case ClockRole: return r.clock;
    case StartRole: return r.start;
    case MarkedRole: return r.marked;
    case HighlightRole: return highlighted(i);
    default: return {};
  }
}

TranscriptView::TranscriptView(QWidget* parent) : ui::InteractiveListView(parent), _model(new MeetingTranscriptModel(this)) {
  setModel(_model);
  setItemDelegate(new TranscriptDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
  // A long transcript is laid out in batches: the first screenful paints without waiting for
  // the rest.
  setLayoutMode(QListView::Batched);
  setBatchSize(20);
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  // The rows are replaced on every refresh of the meeting (a rename, a translation, the recording
  // found gone): the reader keeps the row they are on and the one at the top.
  connect(_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    static_cast<TranscriptDelegate*>(itemDelegate())->clearHeights();
    _keptTop = indexAt(QPoint(0, 0)).row();
  });
  connect(_model, &QAbstractItemModel::modelReset, this, [this] {
    if (_keptTop > 0) _scrollRowToTop(_keptTop);
  });
}

void TranscriptView::scrollToSegment(int index) {
  if (index < 0 || index >= _model->rows().size()) return;
  setCurrentIndex(_model->index(index + 1));
  _scrollRowToTop(index + 1);
}

void TranscriptView::_scrollRowToTop(int row) {
  const QModelIndex i = _model->index(row);
  if (!i.isValid()) return;
  // Until the batches reach the row it has no place yet: try again once they have moved on.
  if (!visualRect(i).isValid() || (row > 1 && visualRect(i).top() <= visualRect(_model->index(row - 1)).top())) {
    QTimer::singleShot(0, this, [this, row] { _scrollRowToTop(row); });
    return;
  }
  scrollTo(i, QAbstractItemView::PositionAtTop);
}

// The geometry of a segment's row, placed for the view's direction.
static RowGeometry placedGeometry(const TranscriptView* view, const MeetingTranscriptModel* model, int segment) {
  const QModelIndex i = model->index(segment + 1);
  const QRect row = view->visualRect(i);
  RowGeometry g = geometryOf(row, i.data(MeetingTranscriptModel::NameRole).toString(),
                             i.data(MeetingTranscriptModel::ClockRole).toString(), model->hasAudio());
  const bool rtl = view->layoutDirection() == Qt::RightToLeft;
  g.name = placed(g.name, row, rtl);
  g.clock = placed(g.clock, row, rtl);
  return g;
}

QRect TranscriptView::nameRect(int segment) const { return placedGeometry(this, _model, segment).name; }
QRect TranscriptView::clockRect(int segment) const { return placedGeometry(this, _model, segment).clock; }

void TranscriptView::tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers) {
  const int segment = index.row() - 1;
  if (nameRect(segment).contains(at)) {
    emit renameRequested(_model->rows()[segment].speaker);
  } else if (_model->hasAudio() && clockRect(segment).contains(at)) {
    emit seekRequested(_model->rows()[segment].start);
  }
}

// While the recording can be played, a segment's time chip is reached with Tab after its row.
QList<ui::InteractiveListView::RowControl> TranscriptView::rowControls(const QModelIndex& index) const {
  const int segment = index.row() - 1;
  if (!_model->hasAudio() || segment < 0 || segment >= _model->rows().size()) return {};
  return {{clockRect(segment), l10n(this)->playRecordingTooltip() + QStringLiteral(", ") + _model->rows()[segment].clock}};
}

void TranscriptView::pressRowControl(const QModelIndex& index, int) { spaceRow(index); }

bool TranscriptView::holdRow(const QModelIndex& index) {
  emit fixRequested(index.row() - 1);
  return true;
}

void TranscriptView::enterRow(const QModelIndex& index) { emit fixRequested(index.row() - 1); }

void TranscriptView::spaceRow(const QModelIndex& index) {
  if (_model->hasAudio()) emit seekRequested(_model->rows()[index.row() - 1].start);
}

bool TranscriptView::rowKeyPress(const QModelIndex& index, const QKeyEvent* event) {
  if (event->key() != Qt::Key_F2) return false;
  emit renameRequested(_model->rows()[index.row() - 1].speaker);
  return true;
}
