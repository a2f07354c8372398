/*
 * Draws a transcript as a list and answers pointer, keyboard and assistive technology on it. The
 * model puts a hint in row 0 and segment n in row n + 1, so code throughout converts between the
 * two numbers. A delegate measures and paints the rows, caching heights by row number; the view
 * asks the same geometry function where the name and time chip are, so that hits match what was
 * drawn. Replacing the rows resets the model, and the view then drops the cached heights and
 * accessible rows and restores the top row. User actions leave as signals for rename, seek and
 * fix.
 */
#include "features/meeting/detail/transcript_view.h"

#include "l10n/l10n.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kTranscriptPadding = TranscriptView::kSidePadding;
constexpr int kMarkSize = 14;              // a star on a transcript entry
constexpr int kTranscriptNameHeight = 26;  // a transcript entry's name line

// A segment's box: its corners, the line around it while highlighted (drawn within the box), and
// the keyboard's dashed outline, set in from the box's edge.
struct SegmentBoxStyle {
  qreal corner = 12, border = 1;
  qreal focusWidth = 1, focusInset = 1.5, focusCorner = 11;
};
constexpr SegmentBoxStyle kSegmentBox;

// The time as a chip, while the recording can be played: the play icon from the chip's start, the
// gap between the icon and the time, and the room after the time.
struct TimeChipStyle {
  int iconStart = 8, iconGap = 4, end = 10;
};
constexpr TimeChipStyle kTimeChip;

constexpr double kLineHeight = 1.4;

// Measuring and painting both take their fonts from these functions; a font changed in one place
// only would make the measured widths and heights differ from what is drawn.
QFont nameFont() { return ui::font(ui::TextStyle::LabelLarge, m::extraBold); }
QFont clockFont() { return ui::font(ui::TextStyle::LabelSmall, m::bold); }
QFont textFont() { return ui::font(ui::TextStyle::BodyLarge); }
QFont hintFont() { return ui::font(ui::TextStyle::BodySmall); }

// Lays `text` out in lines of `width`; the lines are placed `lineHeight` apart. Returns the height.
qreal layoutLines(QTextLayout& layout, int width, qreal lineHeight, Qt::LayoutDirection dir = Qt::LeftToRight) {
  QTextOption option;
  // A word wider than the line is broken inside rather than running past the row's edge.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Each text keeps its own direction (its punctuation stays in place); the lines sit at the
  // layout's leading edge.
  option.setTextDirection(ui::textDirection(layout.text(), dir));
  // AlignAbsolute keeps Qt from swapping left and right by the text's own direction, which can
  // differ from the row's direction in `dir`.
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
  // The height is the number of lines times `lineHeight`, whatever the height of the single lines,
  // for instance those with a fallback font.
  return y;
}

qreal lineHeightOf(const QFont& font) { return std::ceil(QFontMetricsF(font).height() * kLineHeight); }

// The width the hint's lines take in a row of `rowWidth`.
int hintWidth(int rowWidth) { return std::max(40, rowWidth - 2 * kTranscriptPadding); }

// A rectangle of a left-to-right row placed for the row's direction.
QRect placed(const QRect& r, const QRect& row, bool rtl) {
  // Mirroring keeps the distance to the row's edge: in a row from 0 to 99, a rectangle from 10 to
  // 29 moves to 70 to 89, so 10 pixels stay free on the other side.
  if (!rtl) return r;
  return QRect(row.left() + (row.right() - r.right()), r.top(), r.width(), r.height());
}

// The parts of a segment's row in left-to-right coordinates. Name, clock and star must go through
// placed() before use in a right-to-left view; the box and the text have equal margins on both
// sides and need no mirroring.
struct RowGeometry {
  QRect box;    // the row's box (highlight or tint)
  QRect name;   // the speaker's name
  QRect clock;  // the start time (a chip while the recording plays)
  QRect star;
  QRect text;
};

// Used by both paint() and the view's hit testing, so a change here moves the drawn parts and
// their active areas together. The vertical parts must agree with the sum in
// TranscriptDelegate::measure().
RowGeometry geometryOf(const QRect& rowRect, const QString& name, const QString& clock, bool chip) {
  RowGeometry g;
  // Half the gap goes above the box and half below it, so two neighbouring boxes stand a whole gap
  // apart.
  g.box = rowRect.adjusted(kTranscriptPadding, m::itemGap / 2, -kTranscriptPadding, -m::itemGap / 2);
  const QRect inner =
      g.box.adjusted(m::cardPaddingCompact, m::cardPaddingCompact, -m::cardPaddingCompact, -m::cardPaddingCompact);
  // A name takes at most three fifths of the inner width, 180 of 300, which leaves room for the
  // clock and star; paint() elides what does not fit.
  const int nameW = std::min(QFontMetrics(nameFont()).horizontalAdvance(name) + 2, inner.width() * 3 / 5);
  g.name = QRect(inner.left(), inner.top(), nameW, kTranscriptNameHeight);
  const int clockW = QFontMetrics(clockFont()).horizontalAdvance(clock) + 2;
  // The chip's width is the sum of its inner parts, so the label that paint() cuts out between the
  // icon and the end margin is again `clockW` wide.
  const int chipW =
      chip ? kTimeChip.iconStart + m::inlineIconSize + kTimeChip.iconGap + clockW + kTimeChip.end : clockW;
  // As a chip the clock is inset by one pixel above and below, 24 high in the name line of 26; as
  // plain text it takes the full line.
  g.clock = QRect(g.name.right() + 10, inner.top() + (chip ? 1 : 0), chipW, kTranscriptNameHeight - (chip ? 2 : 0));
  // The star is centred on the name line: (26 - 14) / 2 puts it 6 below the top. Its place follows
  // the chip's real width, so it shifts when the chip appears.
  g.star = QRect(g.clock.right() + 8, inner.top() + (kTranscriptNameHeight - kMarkSize) / 2, kMarkSize, kMarkSize);
  g.text = QRect(inner.left(), inner.top() + kTranscriptNameHeight + 4, inner.width(),
                 inner.height() - kTranscriptNameHeight - 4);
  return g;
}

// Measures and paints the rows. Laying out wrapped text is costly, so heights are cached per row;
// they hold for one viewport width and one set of rows, and clearHeights() must run when either
// changes.
class TranscriptDelegate : public QStyledItemDelegate {
 public:
  explicit TranscriptDelegate(TranscriptView* view) : QStyledItemDelegate(view), _view(view) {}

  void clearHeights() { _heights.clear(); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = _view->viewport()->width();
    // The cache belongs to a single width. `_width` starts at -1, which no viewport has, so the
    // first call always records the real one.
    if (width != _width) {
      _heights.clear();
      _width = width;
    }
    // A row is measured on its first request only; later layouts at the same width read the stored
    // height.
    auto it = _heights.constFind(index.row());
    if (it == _heights.constEnd()) it = _heights.insert(index.row(), measure(index, width));
    Q_UNUSED(option);
    return {width, *it};
  }

  // Paints from back to front: the box, the keyboard's outline, the name, the clock, the star and
  // the words. The hint row has none of the segment parts and returns early.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ui::Scheme& s = ui::Theme::scheme();
    const bool rtl = option.direction == Qt::RightToLeft;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (index.row() == 0) {
      // Laid out as the segments' words are: its lines at the row's leading edge, also in a
      // right-to-left window (an aligned text under a mirrored painter would go to the other side).
      QTextLayout layout(index.data(MeetingTranscriptModel::HintRole).toString(), hintFont());
      layoutLines(layout, hintWidth(option.rect.width()), lineHeightOf(hintFont()), option.direction);
      p->setPen(s.outline());
      layout.draw(p, option.rect.topLeft() + QPoint(kTranscriptPadding, kTranscriptPadding));
      p->restore();
      return;
    }
    // The cast relies on the delegate being used with the transcript model directly; a proxy model
    // in between would break it.
    const auto* model = static_cast<const MeetingTranscriptModel*>(index.model());
    const QString name = index.data(MeetingTranscriptModel::NameRole).toString();
    const QString clock = index.data(MeetingTranscriptModel::ClockRole).toString();
    const QColor color = index.data(MeetingTranscriptModel::ColorRole).value<QColor>();
    const bool chip = model->hasAudio();
    const RowGeometry g = geometryOf(option.rect, name, clock, chip);
    QColor under = s.surface();  // what the speaker's name is read on
    // The highlight wins over the pastel tint. `under` is the opaque result of the translucent
    // fill, so each blend factor must equal the alpha of its brush: 0.14 here, 0.1 for the tint.
    if (index.data(MeetingTranscriptModel::HighlightRole).toBool()) {
      under = ui::blend(s.surface(), s.accent(), 0.14);
      // A pen is centred on its path, so moving the path in by half the line's width, 0.5 for a
      // border of 1, keeps the whole line inside the box.
      const qreal in = kSegmentBox.border / 2;
      p->setPen(QPen(ui::withAlpha(s.accent(), 0.4), kSegmentBox.border));
      p->setBrush(ui::withAlpha(s.accent(), 0.14));
      p->drawRoundedRect(QRectF(g.box).adjusted(in, in, -in, -in), kSegmentBox.corner, kSegmentBox.corner);
    } else if (model->pastel()) {
      under = ui::blend(s.surface(), color, 0.1);
      p->setPen(Qt::NoPen);
      p->setBrush(ui::withAlpha(color, 0.1));
      p->drawRoundedRect(g.box, kSegmentBox.corner, kSegmentBox.corner);
    }
    // Drawn on top of the fill and independent of it, so a highlighted or tinted row still shows
    // where the keyboard is.
    if (option.state & QStyle::State_HasFocus) {
      const qreal in = kSegmentBox.focusInset;
      p->setPen(QPen(s.outline(), kSegmentBox.focusWidth, Qt::DashLine));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(g.box).adjusted(in, in, -in, -in), kSegmentBox.focusCorner, kSegmentBox.focusCorner);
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
      p->setBrush(ui::withAlpha(s.accent(), ui::st::states.tint));
      p->drawRoundedRect(clockR, 8, 8);
      // placed() moves the chip as a whole without mirroring its inside, so the icon and the label
      // each choose their side here.
      const QRect icon(
          rtl ? clockR.right() - kTimeChip.iconStart - m::inlineIconSize : clockR.left() + kTimeChip.iconStart,
          clockR.center().y() - m::inlineIconSize / 2 + 1, m::inlineIconSize, m::inlineIconSize);
      ui::paintIcon(*p, ui::Icon::Play, icon, s.accent(), rtl);
      p->setPen(s.accent());
      const int labelStart = kTimeChip.iconStart + m::inlineIconSize + kTimeChip.iconGap;
      const QRect label =
          rtl ? clockR.adjusted(kTimeChip.end, 0, -labelStart, 0) : clockR.adjusted(labelStart, 0, -kTimeChip.end, 0);
      p->drawText(label, Qt::AlignCenter, clock);
    } else {
      p->setPen(s.outline());
      p->drawText(clockR, along, clock);
    }
    if (index.data(MeetingTranscriptModel::MarkedRole).toBool())
      ui::paintIcon(*p, ui::Icon::StarFilled, placed(g.star, option.rect, rtl), s.accent());
    QTextLayout layout(index.data(Qt::DisplayRole).toString(), textFont());
    // The words are laid out again for each paint; only their height is cached.
    layoutLines(layout, g.text.width(), lineHeightOf(textFont()), option.direction);
    p->setPen(s.onSurface());
    layout.draw(p, g.text.topLeft());
    p->restore();
  }

 private:
  int measure(const QModelIndex& index, int width) const {
    if (index.row() == 0) {
      QTextLayout layout(index.data(MeetingTranscriptModel::HintRole).toString(), hintFont());
      // Only the height is used here, so the side the lines are aligned to does not matter.
      const qreal h = layoutLines(layout, hintWidth(width), lineHeightOf(hintFont()));
      return kTranscriptPadding + int(std::ceil(h)) + m::itemGap;
    }
    QTextLayout layout(index.data(Qt::DisplayRole).toString(), textFont());
    // This is the width of geometryOf()'s text rectangle, with a floor of 40 so that a view not
    // yet given a real width still yields a usable layout.
    const qreal h = layoutLines(layout, std::max(40, width - 2 * kTranscriptPadding - 2 * m::cardPaddingCompact),
                                lineHeightOf(textFont()));
    return m::itemGap + 2 * m::cardPaddingCompact + kTranscriptNameHeight + 4 + int(std::ceil(h));
  }

  TranscriptView* _view;
  // Mutable because Qt asks for sizes through the const sizeHint().
  mutable QHash<int, int> _heights;
  mutable int _width = -1;
};

}  // namespace

// ---- what assistive technology reads ----------------------------------------------------------

// The list for assistive technology: the hint and one item per segment, read as the model says; a
// segment's item holds its ▶ time chip while the recording can be played, so that the chip the
// keyboard is on is found in the tree inside its row.
namespace {

class TranscriptRowAccessible;

// The play button inside a segment's row. It is painted and not a widget, so it keeps only the
// view and the row number and works out its name, place and state on each request. The row counts
// the hint, hence `_row - 1` for the segment.
class TimeChipAccessible : public ui::PaintedPartAccessible {
 public:
  TimeChipAccessible(TranscriptView* view, int row) : PaintedPartAccessible(view), _view(view), _row(row) {}
  QAccessibleInterface* parent() const override { return _view ? _view->rowAccessible(_row) : nullptr; }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !exists()) return {};
    return l10n(_view)->playRecordingTooltip() + QStringLiteral(", ") +
           _view->transcriptModel()->rows()[_row - 1].clock;
  }
  QRect rect() const override {
    if (!exists()) return {};
    const QRect r = _view->clockRect(_row - 1);
    // The rectangle is in viewport coordinates, while accessibility expects screen coordinates.
    return QRect(_view->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.focusable = true;
    s.invisible = !exists();
    // Keyboard focus stays on the view itself; focusedRowControl() tells whether the chip or the
    // row counts as focused, and the row's state() tests the opposite, so the two never both claim
    // it.
    s.focused = exists() && _view->hasFocus() && _view->currentIndex().row() == _row && _view->focusedRowControl();
    return s;
  }
  QStringList actionNames() const override { return exists() ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && exists()) emit _view->seekRequested(_view->transcriptModel()->rows()[_row - 1].start);
  }

 private:
  // Checked before the view or its rows are used: the view may be gone, the recording may no
  // longer be playable, or the row may not exist. With three segments the valid rows are 1 to 3.
  bool exists() const {
    return _view && _view->transcriptModel()->hasAudio() && _row >= 1 &&
           _row <= _view->transcriptModel()->rows().size();
  }
  // Becomes null when the view is destroyed, since assistive technology can still ask an interface
  // after that.
  QPointer<TranscriptView> _view;
  int _row;
};

// One row of the list, the hint included. It creates the chip's interface on first request and
// owns it, so deleting the row deletes the chip too.
class TranscriptRowAccessible : public ui::PaintedPartAccessible {
 public:
  TranscriptRowAccessible(TranscriptView* view, int row) : PaintedPartAccessible(view), _view(view), _row(row) {}
  ~TranscriptRowAccessible() override {
    if (_chip) QAccessible::deleteAccessibleInterface(_chip);
  }
  int row() const { return _row; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !exists()) return {};
    return index().data(Qt::AccessibleTextRole).toString();
  }
  QRect rect() const override {
    if (!exists()) return {};
    const QRect r = _view->visualRect(index());
    return QRect(_view->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    // Returns before index() is called, because index() uses the view without a check of its own.
    if (!exists()) {
      s.invisible = true;
      return s;
    }
    // The hint in row 0 can be read but takes no focus.
    s.focusable = _row > 0;
    // A row scrolled out of the viewport stays in the tree and is only reported as invisible and
    // offscreen.
    s.invisible = !_view->viewport()->rect().intersects(_view->visualRect(index()));
    s.offscreen = s.invisible;
    s.focused = _view->hasFocus() && _view->currentIndex().row() == _row && !_view->focusedRowControl();
    return s;
  }
  int childCount() const override { return hasChip() ? 1 : 0; }
  QAccessibleInterface* child(int i) const override {
    if (i != 0 || !hasChip()) return nullptr;
    // The id is kept rather than the pointer, because Qt's accessibility cache holds the
    // registered interface and looks it up by id.
    if (!_chip) _chip = QAccessible::registerAccessibleInterface(new TimeChipAccessible(_view, _row));
    return QAccessible::accessibleInterface(_chip);
  }
  // Compares with a chip already made and does not create one just to answer.
  int indexOfChild(const QAccessibleInterface* child) const override {
    return _chip && child == QAccessible::accessibleInterface(_chip) ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* chip = child(0);
    // Null means the point is not on the chip; the list's childAt() then answers with the row
    // itself.
    return chip && chip->rect().contains(x, y) ? chip : nullptr;
  }
  QStringList actionNames() const override { return {}; }
  void doAction(const QString&) override {}

 private:
  QModelIndex index() const { return _view->transcriptModel()->index(_row); }
  bool exists() const { return _view && _row >= 0 && _row < _view->transcriptModel()->rowCount(); }
  bool hasChip() const { return exists() && _row > 0 && _view->transcriptModel()->hasAudio(); }
  QPointer<TranscriptView> _view;
  int _row;
  // Zero means that no chip has been registered yet.
  mutable QAccessible::Id _chip = 0;
};

// The view's own interface. Its children are the model's rows, so child 0 is the hint and child n
// + 1 is segment n.
class TranscriptListAccessible : public QAccessibleWidget {
 public:
  explicit TranscriptListAccessible(TranscriptView* view) : QAccessibleWidget(view, QAccessible::List) {}
  int childCount() const override { return view()->transcriptModel()->rowCount(); }
  QAccessibleInterface* child(int i) const override { return view()->rowAccessible(i); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The argument can be any interface, so its type is tested before its row number is read.
    const auto* row = dynamic_cast<const TranscriptRowAccessible*>(child);
    return row && row->isValid() ? row->row() : -1;
  }
  QAccessibleInterface* focusChild() const override {
    if (!view()->hasFocus() || !view()->currentIndex().isValid()) return nullptr;
    QAccessibleInterface* row = view()->rowAccessible(view()->currentIndex().row());
    // Goes down to the chip only while the keyboard is on it and the row still has one; otherwise
    // the row is the focused child.
    if (row && view()->focusedRowControl() && row->childCount() > 0) return row->child(0);
    return row;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(at);
    if (!index.isValid()) return nullptr;
    QAccessibleInterface* row = view()->rowAccessible(index.row());
    if (QAccessibleInterface* chip = row ? row->childAt(x, y) : nullptr) return chip;
    return row;
  }

 private:
  TranscriptView* view() const { return static_cast<TranscriptView*>(widget()); }
};

// Qt offers every object's class name to the installed factories, so null for other classes lets
// the next factory, or Qt itself, answer.
QAccessibleInterface* transcriptAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("TranscriptView") && object && object->isWidgetType())
    return new TranscriptListAccessible(static_cast<TranscriptView*>(object));
  return nullptr;
}

}  // namespace

// Returns the interface of a row, made on first request and cached by row number; null when the
// row is out of range. Callers should fetch it anew each time, since a model reset deletes them
// all.
QAccessibleInterface* TranscriptView::rowAccessible(int row) const {
  if (row < 0 || row >= _model->rowCount()) return nullptr;
  auto it = _rowAccess.constFind(row);
  if (it == _rowAccess.constEnd())
    it = _rowAccess.insert(row, QAccessible::registerAccessibleInterface(
                                    new TranscriptRowAccessible(const_cast<TranscriptView*>(this), row)));
  return QAccessible::accessibleInterface(*it);
}

void TranscriptView::_dropRowAccess() {
  // Deleting a row's interface runs its destructor, which removes its chip as well; clearing the
  // hash alone would leave both registered.
  for (const QAccessible::Id id : std::as_const(_rowAccess)) QAccessible::deleteAccessibleInterface(id);
  _rowAccess.clear();
}

TranscriptView::~TranscriptView() { _dropRowAccess(); }

// Replaces the rows and what goes with them in one reset, so that no reader sees new rows with an
// old hint or audio state. The highlighted segments are not cleared: their numbers then apply to
// the new rows.
void MeetingTranscriptModel::setRows(QList<TranscriptRow> rows, QString hint, bool hasAudio, bool pastel) {
  beginResetModel();
  _rows = std::move(rows);
  _hint = std::move(hint);
  _hasAudio = hasAudio;
  _pastel = pastel;
  endResetModel();
}

// Announces a changed highlight on one segment. An unset or out-of-range number is ignored, since
// a highlight may name a segment the current rows do not have.
void MeetingTranscriptModel::touch(std::optional<int> segment) {
  if (!segment || *segment < 0 || *segment >= _rows.size()) return;
  const QModelIndex i = index(*segment + 1);
  emit dataChanged(i, i, {HighlightRole});
}

void MeetingTranscriptModel::setHighlights(std::optional<int> focus, std::optional<int> playing) {
  // The old values are saved so that the rows losing the highlight repaint too: when playback goes
  // from segment 4 to 5, rows 5 and 6 are announced. The new ones are stored before the signals,
  // because listeners may read the data at once.
  const auto oldFocus = _focus, oldPlaying = _playing;
  _focus = focus;
  _playing = playing;
  for (auto s : {oldFocus, oldPlaying, focus, playing}) touch(s);
}

QVariant MeetingTranscriptModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The hint answers only for its own text roles; the segment roles give an invalid value, which
  // reads as an empty string or false.
  if (index.row() == 0) {
    if (role == HintRole || role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return _hint;
    return {};
  }
  const int i = index.row() - 1;
  if (i >= _rows.size()) return {};
  const TranscriptRow& r = _rows[i];
  switch (role) {
    case Qt::DisplayRole: return r.text;
    // Composes the row as one phrase, for example "Speaker 1, 1:05: Hello" for an unmarked
    // segment.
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
  // Factories are global to the process, so the static initialiser installs this one once, however
  // many views are created.
  static const bool described = [] {
    QAccessible::installFactory(transcriptAccessibleFactory);
    return true;
  }();
  (void)described;
  setModel(_model);
  // The view casts itemDelegate() back to this type to clear the heights, so no other kind of
  // delegate may be set on it.
  setItemDelegate(new TranscriptDelegate(this));
  setFrameShape(QFrame::NoFrame);
  // A long segment can be taller than the window; scrolling by pixels lets it be read through
  // instead of jumping from row to row.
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
    // Heights and accessible rows are keyed by row number, and after the reset the same number may
    // stand for another segment.
    static_cast<TranscriptDelegate*>(itemDelegate())->clearHeights();
    _dropRowAccess();
    // Asked now because the old rows are still in place. An empty list gives -1; for that and for
    // row 0 the handler below leaves the scroll position alone.
    _keptTop = indexAt(QPoint(0, 0)).row();
  });
  // Connected after setModel(), so the list's own handling of the reset has run before the row is
  // looked up again. If the new transcript is too short to have that row, nothing scrolls.
  connect(_model, &QAbstractItemModel::modelReset, this, [this] {
    if (_keptTop > 0) _scrollRowToTop(_keptTop);
  });
}

void TranscriptView::resizeEvent(QResizeEvent* event) {
  // The rows' heights follow the width (their lines wrap): a new width lays them out again. The
  // list itself does so only for a new height.
  if (event->size().width() != event->oldSize().width()) {
    static_cast<TranscriptDelegate*>(itemDelegate())->clearHeights();
    scheduleDelayedItemsLayout();
  }
  ui::InteractiveListView::resizeEvent(event);
}

// Takes a segment number, not a row, and ignores one out of range. The segment also becomes the
// current row, so the keyboard goes on from there.
void TranscriptView::scrollToSegment(int index) {
  if (index < 0 || index >= _model->rows().size()) return;
  setCurrentIndex(_model->index(index + 1));
  // Comes after setCurrentIndex(), which may itself scroll just far enough to show the row.
  _scrollRowToTop(index + 1);
}

void TranscriptView::_scrollRowToTop(int row) {
  const QModelIndex i = _model->index(row);
  if (!i.isValid()) return;
  // Until the batches reach the row it has no place yet: try again once they have moved on.
  if (!visualRect(i).isValid() || (row > 1 && visualRect(i).top() <= visualRect(_model->index(row - 1)).top())) {
    // The zero timer lets the pending layout work run first. The retries end when the row has a
    // place below the one before it, when a reset has removed the row, or when the view, the
    // timer's context, is destroyed.
    QTimer::singleShot(0, this, [this, row] { _scrollRowToTop(row); });
    return;
  }
  scrollTo(i, QAbstractItemView::PositionAtTop);
}

// The geometry of a segment's row, placed for the view's direction.
static RowGeometry placedGeometry(const TranscriptView* view, const MeetingTranscriptModel* model, int segment) {
  const QModelIndex i = model->index(segment + 1);
  // visualRect() follows the scroll position, so the result holds only until the list next scrolls
  // or is laid out.
  const QRect row = view->visualRect(i);
  RowGeometry g = geometryOf(row, i.data(MeetingTranscriptModel::NameRole).toString(),
                             i.data(MeetingTranscriptModel::ClockRole).toString(), model->hasAudio());
  // Only the name and the clock are mirrored, as nameRect() and clockRect() read nothing else from
  // this result.
  const bool rtl = view->layoutDirection() == Qt::RightToLeft;
  g.name = placed(g.name, row, rtl);
  g.clock = placed(g.clock, row, rtl);
  return g;
}

QRect TranscriptView::nameRect(int segment) const { return placedGeometry(this, _model, segment).name; }
QRect TranscriptView::clockRect(int segment) const { return placedGeometry(this, _model, segment).clock; }

// Acts only on the name and, while there is audio, on the time chip; a tap elsewhere in the row
// does nothing. The rename signal carries the stored speaker label, not the name on display.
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
  // The label matches the name that TimeChipAccessible reports, so the chip is announced alike by
  // either way.
  return {{clockRect(segment), l10n(this)->playRecordingTooltip() + QStringLiteral(", ") + _model->rows()[segment].clock}};
}

// A row has at most one control, so its number is not needed, and pressing the chip does the same
// as Space on the row.
void TranscriptView::pressRowControl(const QModelIndex& index, int) { spaceRow(index); }

bool TranscriptView::holdRow(const QModelIndex& index) {
  emit fixRequested(index.row() - 1);
  return true;
}

// Does the same as holding the row, so a segment can be corrected without the pointer.
void TranscriptView::enterRow(const QModelIndex& index) { emit fixRequested(index.row() - 1); }

void TranscriptView::spaceRow(const QModelIndex& index) {
  // Without a playable recording Space has no effect, just as no chip is drawn.
  if (_model->hasAudio()) emit seekRequested(_model->rows()[index.row() - 1].start);
}

bool TranscriptView::rowKeyPress(const QModelIndex& index, const QKeyEvent* event) {
  // F2 is the keyboard's way to what a tap on the name does; false for other keys marks them as
  // not handled here.
  if (event->key() != Qt::Key_F2) return false;
  emit renameRequested(_model->rows()[index.row() - 1].speaker);
  return true;
}
