// The kit's row list view. Usage: see row_list_view.h.

#include "ui/row_list_view.h"
#include "ui/metrics.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "ui/accessibility.h"
#include "ui/text_direction.h"

namespace m = ui::metrics;

namespace ui {

namespace {

constexpr int kSide = st::rowList.side;          // row padding at both ends
constexpr int kVertical = st::rowList.vertical;  // row padding above and below the texts
constexpr int kLeading = st::rowList.leading;    // the leading mark's slot
constexpr int kGap = st::rowList.gap;            // leading slot to texts, texts to actions
constexpr int kHeaderTop = st::rowList.headerTop;
constexpr int kHeaderBottom = st::rowList.headerBottom;
constexpr int kNoteTop = st::rowList.noteTop;
constexpr int kNoteBottom = st::rowList.noteBottom;
constexpr int kFocusWidth = st::rowList.focusWidth;
constexpr int kCorner = st::rowList.corner;
constexpr double kHover = 0.06;

const ListRow* rowOf(const QModelIndex& index) {
  const auto* model = qobject_cast<const RowListModel*>(index.model());
  return model ? model->rowAt(index.row()) : nullptr;
}

// A row font with its metrics and its key, made once: a font made anew for every row looks its
// glyph engine up again, which costs more than measuring the row.
struct Measured {
  QFont font;
  QFontMetrics metrics{QFont()};
  QString key;
  void set(const QFont& f) {
    font = f;
    metrics = QFontMetrics(f);
    key = f.key();
  }
};

struct RowFonts {
  QFont base;
  int large = 0, medium = 0, label = 0;
  bool made = false;
  Measured header, note, title, struck, subtitle;
};

// Lives as long as the application (its fonts go before the font system does).
class RowFontCache : public QObject {
 public:
  using QObject::QObject;
  RowFonts fonts;
};

// The row fonts for the application's font and text size now.
const RowFonts& rowFonts() {
  static QPointer<RowFontCache> cache;
  if (!cache) cache = new RowFontCache(QCoreApplication::instance());
  RowFonts& fonts = cache->fonts;
  const QFont base = QApplication::font();
  const int large = pixelSize(TextStyle::BodyLarge), medium = pixelSize(TextStyle::BodyMedium),
            label = pixelSize(TextStyle::LabelLarge);
  if (fonts.made && fonts.base == base && fonts.large == large && fonts.medium == medium && fonts.label == label)
    return fonts;
  fonts.base = base;
  fonts.large = large;
  fonts.medium = medium;
  fonts.label = label;
  fonts.made = true;
  fonts.header.set(font(TextStyle::LabelLarge));
  fonts.note.set(font(TextStyle::BodyLarge));
  fonts.title.set(font(TextStyle::BodyLarge));
  QFont struck = font(TextStyle::BodyLarge);
  struck.setStrikeOut(true);
  fonts.struck.set(struck);
  fonts.subtitle.set(font(TextStyle::BodyMedium));
  return fonts;
}

const Measured& titleOf(const ListRow& row) {
  const RowFonts& fonts = rowFonts();
  switch (row.kind) {
    case ListRow::Kind::Header: return fonts.header;
    case ListRow::Kind::Note: return fonts.note;
    case ListRow::Kind::Item: break;
  }
  return row.struck ? fonts.struck : fonts.title;
}

const Measured& subtitleOf() { return rowFonts().subtitle; }

// A text's advance in a font, remembered: a rebuilt list measures the same texts again.
int advanceOf(const Measured& f, const QString& text) {
  thread_local QHash<QString, QHash<QString, int>> known;  // font key → text → advance
  if (known.size() > 8) known.clear();
  QHash<QString, int>& texts = known[f.key];
  if (texts.size() > 50000) texts.clear();
  const auto found = texts.constFind(text);
  if (found != texts.constEnd()) return *found;
  return *texts.insert(text, f.metrics.horizontalAdvance(text));
}

// The lines a text takes at a width, at most `most`: measured by its advance, so that a thousand
// rows are measured in a few milliseconds; each line break of the text starts a line. Painting
// keeps to the same count and elides the rest.
int linesFor(const Measured& f, const QString& text, int width, int most) {
  if (text.isEmpty() || width <= 0) return 0;
  const auto wrapped = [&](const QString& paragraph) {
    const int advance = advanceOf(f, paragraph);
    // Words break before the line's end: a little more room than the bare advance.
    return advance <= width ? 1 : std::max(2, int(std::ceil(advance * 1.15 / width)));
  };
  int lines = 0;
  if (text.contains(QLatin1Char('\n'))) {
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) lines += wrapped(paragraph);
  } else {
    lines = wrapped(text);
  }
  return std::clamp(lines, 1, std::max(most, 1));
}

// Paints a text in at most `lines` lines, wrapped at words and at its line breaks, the last line
// elided.
void drawLines(QPainter* p, const QFont& f, const QRect& box, const QString& given, int lines, Qt::LayoutDirection dir,
               Qt::Alignment align) {
  if (lines <= 0) return;
  const QFontMetrics metrics(f);
  // A text layout breaks only at the Unicode line separator; a "\n" would be drawn as nothing,
  // joining the two sentences around it.
  const QString text = QString(given).replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, f);
  // Each text reads in its own direction; its lines start at the row's start side.
  QTextOption option = textOption(text, dir, align);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<QTextLine> made;
  qreal y = 0;
  while (made.size() < lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(box.width());
    line.setPosition(QPointF(0, y));
    y += metrics.lineSpacing();
    made << line;
  }
  layout.endLayout();
  p->setFont(f);
  for (qsizetype i = 0; i < made.size(); ++i) {
    const QTextLine& line = made[i];
    const bool last = i == made.size() - 1;
    const QRect lineBox(box.left(), box.top() + int(line.y()), box.width(), metrics.lineSpacing());
    if (last && line.textStart() + line.textLength() < text.size()) {
      drawText(p, lineBox, int(align | Qt::AlignVCenter), text.mid(line.textStart()).simplified(), Elide::End,
               option.textDirection());
    } else {
      line.draw(p, box.topLeft());
    }
  }
}

int textWidth(const QRect& row, const ListRow& data) {
  const int leading = data.leading == ListRow::Leading::None ? 0 : kLeading + kGap;
  const int actions = data.actions.isEmpty() ? 0 : int(data.actions.size()) * m::iconButtonSize + kGap / 2;
  return row.width() - 2 * kSide - leading - actions;
}

// Where an item row's parts go, in the row's direction: the leading mark's slot and the small
// icon inside it, the pin, the title's and the subtitle's boxes with their line counts.
struct ItemLayout {
  QRect slot;
  QRectF small;
  QRect pin;
  QRect title;
  QRect subtitle;
  int titleLines = 0;
  int subtitleLines = 0;
};

ItemLayout itemLayout(const QRect& rect, const ListRow& row, Qt::LayoutDirection dir) {
  const auto visual = [&](const QRect& r) { return QStyle::visualRect(dir, rect, r); };
  ItemLayout at;
  at.slot = visual(QRect(rect.left() + kSide, rect.center().y() - kLeading / 2, kLeading, kLeading));
  at.small = QRectF(at.slot.center().x() - m::iconSize / 2.0 + 0.5, at.slot.center().y() - m::iconSize / 2.0 + 0.5,
                    m::iconSize, m::iconSize);
  const int leading = row.leading == ListRow::Leading::None ? 0 : kLeading + kGap;
  const Measured &titleFont = titleOf(row), &subtitleFont = subtitleOf();
  const QFontMetrics &tm = titleFont.metrics, &sm = subtitleFont.metrics;
  const int pin = row.pinned ? m::inlineIconSize + kGap / 2 : 0;
  const int x = rect.left() + kSide + leading + pin;
  const int textsWidth = textWidth(rect, row) - pin;
  at.titleLines = linesFor(titleFont, row.title, textsWidth, row.titleLines);
  at.subtitleLines = linesFor(subtitleFont, row.subtitle, textsWidth, row.subtitleLines);
  const int height =
      at.titleLines * tm.lineSpacing() + (at.subtitleLines ? m::lineGap + at.subtitleLines * sm.lineSpacing() : 0);
  int y = rect.center().y() - height / 2;
  if (row.pinned)
    at.pin =
        visual(QRect(x - pin, y + (tm.lineSpacing() - m::inlineIconSize) / 2, m::inlineIconSize, m::inlineIconSize));
  at.title = visual(QRect(x, y, textsWidth, at.titleLines * tm.lineSpacing()));
  y += at.titleLines * tm.lineSpacing() + m::lineGap;
  at.subtitle = visual(QRect(x, y, textsWidth, at.subtitleLines * sm.lineSpacing()));
  return at;
}

// A section header or a centred note.
void paintTextRow(QPainter* p, const QRect& rect, const ListRow& row, Qt::LayoutDirection dir) {
  const Scheme& s = Theme::scheme();
  const Measured& measured = titleOf(row);
  p->setPen(s[row.kind == ListRow::Kind::Note ? ColorRole::Outline : row.subtitleColor]);
  if (row.kind == ListRow::Kind::Header) {
    p->setFont(measured.font);
    const QRect box(rect.left() + kSide, rect.top() + kHeaderTop, rect.width() - 2 * kSide,
                    measured.metrics.lineSpacing());
    drawText(p, box, int(QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter), row.title, Elide::End);
  } else {
    const QRect box(rect.left() + 2 * kSide, rect.top() + kNoteTop, rect.width() - 4 * kSide,
                    rect.height() - kNoteTop - kNoteBottom);
    drawLines(p, measured.font, box, row.title, linesFor(measured, row.title, box.width(), 4), dir, Qt::AlignHCenter);
  }
}

// The row's ground: lit under the pointer and while current, outlined while the keyboard is on it;
// a disabled row is dimmed from here on.
void paintGround(QPainter* p, const QStyleOptionViewItem& option, const ListRow& row) {
  const Scheme& s = Theme::scheme();
  const bool enabled = row.enabled && (option.state & QStyle::State_Enabled);
  if (enabled && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
    p->fillRect(option.rect, withAlpha(s.onSurface(), kHover));
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    p->setPen(QPen(s.accent(), kFocusWidth));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), kCorner, kCorner);
  }
  if (!enabled) p->setOpacity(st::states.disabledContent);
}

// The leading mark: an icon, a check circle, or a disc with an icon or a letter.
void paintLeading(QPainter* p, const ListRow& row, const ItemLayout& at) {
  const Scheme& s = Theme::scheme();
  switch (row.leading) {
    case ListRow::Leading::None: break;
    case ListRow::Leading::Icon: paintIcon(*p, row.icon, at.small, s.accent()); break;
    case ListRow::Leading::Check:
      paintIcon(*p, row.checked ? Icon::CheckCircle : Icon::Circle, at.small,
                row.checked ? s.accent() : s.onSurfaceVariant());
      break;
    case ListRow::Leading::Disc:
    case ListRow::Leading::FilledDisc:
    case ListRow::Leading::Letter: {
      const bool filled = row.leading == ListRow::Leading::FilledDisc;
      p->setPen(Qt::NoPen);
      p->setBrush(filled ? s.accent() : withAlpha(s.accent(), st::states.tint));
      p->drawEllipse(at.slot);
      const QColor mark = filled ? s.onAccent() : s.accent();
      if (row.leading == ListRow::Leading::Letter) {
        p->setPen(mark);
        p->setFont(font(TextStyle::TitleMedium, m::bold));
        p->drawText(at.slot, Qt::AlignCenter, row.letter);
      } else {
        paintIcon(*p, row.icon,
                  QRectF(at.slot).adjusted(kLeading / 4.0, kLeading / 4.0, -kLeading / 4.0, -kLeading / 4.0), mark);
      }
      break;
    }
  }
}

// The pin, the title and the subtitle.
void paintTexts(QPainter* p, const ListRow& row, const ItemLayout& at, Qt::LayoutDirection dir) {
  const Scheme& s = Theme::scheme();
  const Qt::Alignment start = QStyle::visualAlignment(dir, Qt::AlignLeft);
  if (row.pinned) paintIcon(*p, Icon::Pin, at.pin, s.outline());
  p->setPen(row.struck ? s.outline() : s.onSurface());
  drawLines(p, titleOf(row).font, at.title, row.title, at.titleLines, dir, start);
  if (at.subtitleLines) {
    p->setPen(s[row.subtitleColor]);
    drawLines(p, subtitleOf().font, at.subtitle, row.subtitle, at.subtitleLines, dir, start);
  }
}

}  // namespace

// ---- the model ---------------------------------------------------------------------------------

void RowListModel::setRows(QList<ListRow> rows) {
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

int RowListModel::rowOf(const QString& key) const {
  if (key.isEmpty()) return -1;
  for (qsizetype i = 0; i < _rows.size(); ++i)
    if (_rows[i].key == key) return int(i);
  return -1;
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
  const ListRow* row = rowAt(index.row());
  if (!row || index.parent().isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: return row->title;
    case Qt::AccessibleTextRole: {
      QStringList parts{row->title};
      if (!row->subtitle.isEmpty()) parts << row->subtitle;
      return spokenText(parts.join(QStringLiteral(", ")));
    }
    case Qt::AccessibleDescriptionRole: {
      QStringList names;
      for (const RowAction& action : row->actions) names << action.name;
      return spokenText(names.join(QStringLiteral(", ")));
    }
    case Qt::CheckStateRole:
      if (row->leading != ListRow::Leading::Check) return {};
      return row->checked ? Qt::Checked : Qt::Unchecked;
    case RowKeyRole: return row->key;
    default: return {};
  }
}

Qt::ItemFlags RowListModel::flags(const QModelIndex& index) const {
  const ListRow* row = rowAt(index.row());
  if (!row || row->kind != ListRow::Kind::Item) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemNeverHasChildren | Qt::ItemIsSelectable;
  if (row->enabled) flags |= Qt::ItemIsEnabled;
  // A row with a check circle is checkable, ticked or not: a reader says so (the view ticks it
  // through its check action, never through the delegate).
  if (row->leading == ListRow::Leading::Check) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// ---- painting ----------------------------------------------------------------------------------

QRect RowDelegate::checkRect(const QRect& row, const ListRow& data, Qt::LayoutDirection direction) {
  if (data.leading != ListRow::Leading::Check) return {};
  const QRect slot(row.left() + kSide, row.top(), kLeading, row.height());
  return QStyle::visualRect(direction, row, slot);
}

QRect RowDelegate::actionRect(const QRect& row, int action, Qt::LayoutDirection direction) {
  const QRect box(row.right() - kSide / 2 - (action + 1) * m::iconButtonSize + 1,
                  row.center().y() - m::iconButtonSize / 2, m::iconButtonSize, m::iconButtonSize);
  return QStyle::visualRect(direction, row, box);
}

bool RowDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) {
  return false;  // the view answers taps and keys itself (the check circle too)
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ListRow* row = rowOf(index);
  if (!row) return {};
  const int width = option.rect.width() > 0 ? option.rect.width() : option.widget ? option.widget->width() : 400;
  const Measured& titleFont = titleOf(*row);
  const QFontMetrics& title = titleFont.metrics;
  switch (row->kind) {
    case ListRow::Kind::Header: return {width, kHeaderTop + title.lineSpacing() + kHeaderBottom};
    case ListRow::Kind::Note:
      return {width, kNoteTop + linesFor(titleFont, row->title, width - 4 * kSide, 4) * title.lineSpacing() + kNoteBottom};
    case ListRow::Kind::Item: break;
  }
  const int texts = textWidth(QRect(0, 0, width, 0), *row) - (row->pinned ? m::inlineIconSize + kGap / 2 : 0);
  const Measured& subtitleFont = subtitleOf();
  const QFontMetrics& sub = subtitleFont.metrics;
  int height = linesFor(titleFont, row->title, texts, row->titleLines) * title.lineSpacing();
  if (const int lines = linesFor(subtitleFont, row->subtitle, texts, row->subtitleLines))
    height += m::lineGap + lines * sub.lineSpacing();
  const int leading = row->leading == ListRow::Leading::None ? 0 : kLeading;
  return {width, std::max({height, leading, row->actions.isEmpty() ? 0 : m::iconButtonSize}) + 2 * kVertical};
}

void RowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ListRow* row = rowOf(index);
  if (!row) return;
  const Qt::LayoutDirection dir = option.direction;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (row->kind != ListRow::Kind::Item) {
    paintTextRow(p, option.rect, *row, dir);
    p->restore();
    return;
  }
  paintGround(p, option, *row);
  const ItemLayout at = itemLayout(option.rect, *row, dir);
  paintLeading(p, *row, at);
  paintTexts(p, *row, at, dir);
  // The actions, from the row's end.
  for (qsizetype i = 0; i < row->actions.size(); ++i) {
    const QRect box = actionRect(option.rect, int(i), dir);
    paintIcon(*p, row->actions[i].icon,
              QRectF(box.center().x() - m::actionIconSize / 2.0 + 0.5, box.center().y() - m::actionIconSize / 2.0 + 0.5,
                     m::actionIconSize, m::actionIconSize),
              Theme::scheme().onSurfaceVariant());
  }
  p->restore();
}

// ---- the view ----------------------------------------------------------------------------------

RowListView::RowListView(QWidget* parent) : InteractiveListView(parent), _model(new RowListModel(this)) {
  setModel(_model);
  setItemDelegate(new RowDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  // A rebuild keeps the list where it was (the keyboard's row is kept by the base view).
  connect(_model, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { _scroll = verticalScrollBar()->value(); });
  connect(_model, &QAbstractItemModel::modelReset, this, [this] {
    if (_scroll <= 0) return;
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(_scroll);
  });
}

QString RowListView::rowIdentity(const QModelIndex& index) const {
  const ListRow* row = _model->rowAt(index.row());
  return row ? row->key : QString();
}

void RowListView::tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers) {
  const ListRow row = *_model->rowAt(index.row());
  const QRect rect = visualRect(index);
  if (!row.checkAction.isEmpty() && RowDelegate::checkRect(rect, row, layoutDirection()).contains(at)) {
    emit actionTriggered(row, row.checkAction);
    return;
  }
  for (qsizetype i = 0; i < row.actions.size(); ++i) {
    if (RowDelegate::actionRect(rect, int(i), layoutDirection()).contains(at)) {
      emit actionTriggered(row, row.actions[i].id);
      return;
    }
  }
  emit rowActivated(row);
}

bool RowListView::holdRow(const QModelIndex& index) {
  const ListRow row = *_model->rowAt(index.row());
  emit menuRequested(row);
  return true;
}

void RowListView::enterRow(const QModelIndex& index) {
  const ListRow row = *_model->rowAt(index.row());
  emit rowActivated(row);
}

void RowListView::spaceRow(const QModelIndex& index) {
  const ListRow row = *_model->rowAt(index.row());
  if (row.checkAction.isEmpty())
    emit rowActivated(row);
  else
    emit actionTriggered(row, row.checkAction);
}

bool RowListView::rowKeyPress(const QModelIndex& index, const QKeyEvent* event) {
  if (event->key() != Qt::Key_Delete || event->modifiers() != Qt::NoModifier) return false;
  const ListRow row = *_model->rowAt(index.row());
  emit deleteRequested(row);
  return true;
}

void RowListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  scheduleDelayedItemsLayout();  // wrapped texts change height with the width
}

}  // namespace ui
