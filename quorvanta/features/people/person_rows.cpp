/*
 * Measures and paints the rows of a people list and reports what the user does with them. setRows
 * replaces the model's rows, the delegate answers sizeHint for the layout and then paints each row
 * inside the rectangle it got, and the view emits chosen or held with the row's action. Measuring
 * and painting are separate calculations that share fonts, gaps and wrapping rules: sizeHint and
 * textWidth must stay in step with itemLayout and paintTextRow, or texts are cut or sit off
 * centre. Positions are worked out left to right and mirrored when drawn.
 */
#include "features/people/person_rows.h"

#include <QApplication>
#include <QHash>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>

#include "ui/accessibility.h"
#include "ui/metrics.h"
#include "ui/text_direction.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {

constexpr int kAvatarSizeLarge = 64;    // the avatar at the head of a person's page
constexpr int kListItemMinHeight = 56;  // a person's row at its shortest
// The keyboard's outline on a row: its width, how far inside the row it is drawn, its corners.
constexpr qreal kFocusWidth = 2;
constexpr qreal kFocusInset = 2;
constexpr qreal kFocusCorner = 6;

// The text broken into at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(text, font);
  QTextOption option;
  // Breaks between words where it can and inside a word when that word alone is wider than the
  // line, as a long e-mail address may be.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    // An invalid line means that the text is used up.
    if (!line.isValid()) break;
    // The width decides how much text the line takes, so textLength may be read only after this.
    line.setLineWidth(width);
    // The last line allowed takes all the remaining text, and elidedText cuts it only if it is too
    // wide. With maxLines 2 this happens once one line is stored; with maxLines 1, on the first
    // pass.
    if (lines.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart());
      lines << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// The number of lines `wrappedLines` gives, remembered per text, font and width: a list of a
// thousand people is measured again on every search answer, and its texts mostly repeat.
int wrappedLineCount(const QString& text, const QFont& font, int width, int maxLines) {
  // Zero, as wrappedLines gives no lines for the same input.
  if (text.isEmpty() || width <= 0) return 0;
  // A text that is not empty gives exactly one line here, so no layout is needed to know it.
  if (maxLines == 1) return 1;
  thread_local QHash<QString, int> known;
  // Emptying the whole table bounds its memory; the counts are simply worked out again. An entry
  // never goes stale, because everything the count depends on is in the key.
  if (known.size() > 20000) known.clear();
  // The separators keep neighbouring numbers apart: width 12 with 3 lines and width 1 with 23
  // lines would otherwise both read 123.
  const QString key = font.key() + QChar(0x1f) + QString::number(width) + QChar(0x1f) + QString::number(maxLines) +
                      QChar(0x1f) + text;
  const auto found = known.constFind(key);
  if (found != known.constEnd()) return *found;
  return *known.insert(key, int(wrappedLines(text, font, width, maxLines).size()));
}

// A text's advance in a font, remembered for the same reason.
int advanceOf(const QFont& font, const QString& text) {
  thread_local QHash<QString, QHash<QString, int>> known;  // font key -> text -> advance
  // This has to come before the reference below is taken, because clearing the outer table would
  // leave that reference dangling.
  if (known.size() > 8) known.clear();
  QHash<QString, int>& texts = known[font.key()];
  if (texts.size() > 20000) texts.clear();
  const auto found = texts.constFind(text);
  if (found != texts.constEnd()) return *found;
  return *texts.insert(text, QFontMetrics(font).horizontalAdvance(text));
}

// The height of a text wrapped without a line limit, for notes and errors. The rectangle is made
// so tall that only its width shapes the result, and a width of zero or less is raised to 1.
int wrappedHeight(const QString& text, const QFont& font, int width) {
  if (text.isEmpty()) return 0;
  return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text).height();
}

QFont titleFont(const PersonRow& row) {
  return ui::font(row.kind == PersonRow::Kind::Header ? ui::TextStyle::TitleLarge : ui::TextStyle::BodyLarge);
}
// Used for measuring and for painting, so an italic subtitle breaks at the same places in both.
QFont subtitleFont(const PersonRow& row) {
  QFont f = ui::font(ui::TextStyle::BodyMedium);
  f.setItalic(row.subtitleItalic);
  return f;
}

// The width a row will have. The viewport is asked first, because an option used for measuring
// need not carry a rectangle; 400 stands in when there is neither a view nor a width.
int viewWidth(const QStyleOptionViewItem& option) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
  return option.rect.width() > 0 ? option.rect.width() : 400;
}

// Zero stands for no lead, and callers use the result as that test too.
int leadSize(const PersonRow& row) {
  if (row.lead == PersonRow::Lead::None) return 0;
  return row.kind == PersonRow::Kind::Header ? kAvatarSizeLarge : m::avatarSize;
}

// Width left for the texts of an item row.
int textWidth(const PersonRow& row, int width) {
  // Takes off the same parts as itemLayout does, so that sizeHint counts as many subtitle lines as
  // will be painted. A trailing text 60 wide costs 68, its gap of 8 included.
  int w = width - 2 * m::listRowPadding;
  if (const int lead = leadSize(row)) w -= lead + m::leadingGap;
  if (row.chevron) w -= m::mediumIconSize + 8;
  if (!row.trailing.isEmpty()) w -= advanceOf(ui::font(ui::TextStyle::BodySmall), row.trailing) + 8;
  // The floor keeps the width positive in a very narrow view; at zero or below, wrappedLines would
  // drop the subtitle altogether.
  return std::max(w, 40);
}

// Where an item or header row's parts go, in logical (left-to-right) rectangles inside the row: the
// lead, the chevron and the trailing text at the end, and the texts between.
struct ItemLayout {
  QRect lead;
  QRect chevron;
  QRect trailing;
  int textLeft = 0;
  int textWidth = 0;
  int textTop = 0;
  QStringList subtitleLines;
};

// Works inwards from both ends: x moves right past the lead, while right moves left past the
// chevron and then the trailing text. What is left between them belongs to the texts. If right is
// 400 and the trailing text is 60 wide, the text covers 340 to 400 and right becomes 332.
ItemLayout itemLayout(const PersonRow& row, const QRect& r) {
  ItemLayout at;
  const QRect inner(r.left() + m::listRowPadding, r.top(), r.width() - 2 * m::listRowPadding, r.height());
  int x = inner.left();
  if (const int lead = leadSize(row)) {
    at.lead = QRect(x, r.top() + (r.height() - lead) / 2, lead, lead);
    x += lead + m::leadingGap;
  }
  // QRect::right() is the last pixel inside, so 1 is added to get the edge itself: left 0 and
  // width 100 give 99, then 100.
  int right = inner.right() + 1;
  if (row.chevron) {
    at.chevron = QRect(right - m::mediumIconSize, r.top() + (r.height() - m::mediumIconSize) / 2, m::mediumIconSize,
                       m::mediumIconSize);
    right -= m::mediumIconSize + 8;
  }
  if (!row.trailing.isEmpty()) {
    const int w = advanceOf(ui::font(ui::TextStyle::BodySmall), row.trailing);
    at.trailing = QRect(right - w, r.top(), w, r.height());
    right -= w + 8;
  }
  at.textLeft = x;
  at.textWidth = std::max(right - x, 40);
  const QFont tf = titleFont(row), sf = subtitleFont(row), df = ui::font(ui::TextStyle::BodySmall);
  at.subtitleLines = wrappedLines(row.subtitle, sf, at.textWidth, row.subtitleLines);
  // Adds up the block of texts with the gaps sizeHint uses: 2 above the subtitle and 4 above the
  // detail. A title 20 high with two subtitle lines of 16 makes 54; in a row 70 high the block
  // starts 8 below the top.
  int h = QFontMetrics(tf).height();
  if (!at.subtitleLines.isEmpty()) h += 2 + int(at.subtitleLines.size()) * QFontMetrics(sf).lineSpacing();
  if (!row.detail.isEmpty()) h += 4 + QFontMetrics(df).lineSpacing();
  at.textTop = r.top() + (r.height() - h) / 2;
  return at;
}

// The row's ground: a suggestion's tint, the pointer's light and the keyboard's outline.
void paintGround(QPainter* p, const QStyleOptionViewItem& option, const PersonRow& row) {
  const ui::Scheme& s = ui::Theme::scheme();
  const QRect r = option.rect;
  // Filled first, so that the pointer's light and the focus fill lie over the tint.
  if (row.tinted) p->fillRect(r, ui::withAlpha(s.accent(), 0.08));
  // Rows without an action get neither of the highlights below, since they answer nothing.
  if (row.action < 0) return;
  if (option.state & QStyle::State_MouseOver) p->fillRect(r, ui::withAlpha(s.onSurface(), 0.06));
  // Both are needed: the row must be the focused item and the list itself must hold the keyboard.
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    p->fillRect(r, ui::withAlpha(s.onSurface(), 0.10));
    p->setPen(QPen(s.primary(), kFocusWidth));
    p->setBrush(Qt::NoBrush);
    // The pen straddles the path: 2 wide on a rectangle 2 inside the row, it covers 1 to 3 pixels
    // from the edge and stays clear of the neighbouring rows.
    p->drawRoundedRect(QRectF(r).adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset), kFocusCorner,
                       kFocusCorner);
  }
}

// A section heading, a note or an error line: one text across the row.
void paintTextRow(QPainter* p, const QStyleOptionViewItem& option, const PersonRow& row) {
  const ui::Scheme& s = ui::Theme::scheme();
  const QRect r = option.rect;
  const auto visual = [&](const QRect& logical) { return QStyle::visualRect(option.direction, r, logical); };
  const Qt::Alignment start = QStyle::visualAlignment(option.direction, Qt::AlignLeft);
  const QRect inner(r.left() + m::listRowPadding, r.top(), r.width() - 2 * m::listRowPadding, r.height());
  if (row.kind == PersonRow::Kind::Section) {
    p->setFont(ui::font(ui::TextStyle::LabelMedium));
    p->setPen(s.accent());
    // Leaves 20 above the heading and 6 below it, the same 26 that sizeHint adds to the font's
    // height.
    const QRect text(inner.left(), r.top() + 20, inner.width(), r.height() - 26);
    p->drawText(visual(text), int(start | Qt::AlignVCenter), row.title.toUpper());
    return;
  }
  const bool note = row.kind == PersonRow::Kind::Note;
  p->setFont(ui::font(note ? ui::TextStyle::BodyMedium : ui::TextStyle::BodySmall));
  p->setPen(note ? s.outline() : s.error());
  const QRect text = inner.adjusted(0, m::listRowPaddingV, 0, -m::listRowPaddingV);
  ui::drawText(p, visual(text), int(start | Qt::AlignVCenter | Qt::TextWordWrap), row.title);
}

// The lead: an initial on a tinted circle, or an icon (on a tinted circle unless the row says not),
// with a small "+" for a new person.
void paintLead(QPainter* p, const PersonRow& row, const QRect& vc, Qt::LayoutDirection dir) {
  const QColor accent = ui::Theme::scheme().accent();
  // An initial gets its circle whatever iconTinted says; the flag matters for icons alone.
  if (row.lead == PersonRow::Lead::Initial || row.iconTinted) {
    p->setPen(Qt::NoPen);
    p->setBrush(ui::withAlpha(accent, ui::st::states.tint));
    p->drawEllipse(vc);
  }
  if (row.lead == PersonRow::Lead::Initial) {
    QFont f = ui::font(row.kind == PersonRow::Kind::Header ? ui::TextStyle::HeadlineSmall : ui::TextStyle::TitleMedium);
    f.setWeight(m::semiBold);
    p->setFont(f);
    p->setPen(accent);
    p->drawText(vc, Qt::AlignCenter, row.initial);
    return;
  }
  // A circle 40 wide gives an icon of 22.
  const int icon = vc.width() / 2 + 2;
  const QRectF ir(vc.center().x() - icon / 2.0 + 0.5, vc.center().y() - icon / 2.0 + 0.5, icon, icon);
  // With a badge the icon moves 3 pixels towards the reading start, which makes room for the plus
  // at the other side.
  ui::paintIcon(*p, row.icon, row.iconAdd ? ir.translated(dir == Qt::RightToLeft ? 3 : -3, 0) : ir, accent);
  if (row.iconAdd) {
    const double badge = icon * 0.55;
    QRectF br(0, 0, badge, badge);
    // Placed by the unmoved rectangle: centred on its end edge, the left one in right-to-left
    // layouts, with the tops level. For an icon of 22 the badge is 12.1 wide.
    br.moveCenter(QPointF(dir == Qt::RightToLeft ? ir.left() : ir.right(), ir.top() + badge / 2));
    ui::paintIcon(*p, ui::Icon::Add, br, accent);
  }
}

// The title, the subtitle's lines and the detail line, stacked from the layout's top.
void paintTexts(QPainter* p, const PersonRow& row, const ItemLayout& at, const QRect& r, Qt::LayoutDirection dir) {
  const ui::Scheme& s = ui::Theme::scheme();
  const auto visual = [&](const QRect& logical) { return QStyle::visualRect(dir, r, logical); };
  const Qt::Alignment start = QStyle::visualAlignment(dir, Qt::AlignLeft);
  const QFont tf = titleFont(row), sf = subtitleFont(row), df = ui::font(ui::TextStyle::BodySmall);
  const int x = at.textLeft, tw = at.textWidth;
  int y = at.textTop;
  p->setFont(tf);
  p->setPen(row.titleMuted ? s.outline() : s.onSurface());
  ui::drawText(p, visual(QRect(x, y, tw, QFontMetrics(tf).height())), int(start | Qt::AlignVCenter), row.title,
               ui::Elide::End);
  y += QFontMetrics(tf).height() + 2;
  p->setFont(sf);
  p->setPen(row.subtitleMuted ? s.outline() : s.onSurfaceVariant());
  for (const QString& line : at.subtitleLines) {
    // The lines were already cut to the width by wrappedLines, so nothing is elided here. The
    // direction comes from the whole subtitle, so that one line made of Latin words does not run
    // differently from the others.
    ui::drawText(p, visual(QRect(x, y, tw, QFontMetrics(sf).lineSpacing())), int(start | Qt::AlignVCenter), line,
                 ui::Elide::None, ui::textDirection(row.subtitle, dir));
    y += QFontMetrics(sf).lineSpacing();
  }
  if (!row.detail.isEmpty()) {
    y += 4;
    p->setFont(df);
    p->setPen(s.outline());
    ui::drawText(p, visual(QRect(x, y, tw, QFontMetrics(df).lineSpacing())), int(start | Qt::AlignVCenter), row.detail,
                 ui::Elide::End);
  }
}

}  // namespace

// ---- model ----

void PersonRowsModel::setRows(QList<PersonRow> rows) {
  // A reset rather than single row changes: indexes taken before it are invalid afterwards.
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

// A flat list: a valid parent is itself a row, and rows have no children.
int PersonRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant PersonRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _rows.size()) return {};
  const PersonRow& row = _rows[index.row()];
  switch (role) {
    case Qt::DisplayRole: return row.title;
    case Qt::AccessibleTextRole: {
      QStringList parts{row.title};
      for (const QString& part : {row.subtitle, row.detail, row.trailing})
        if (!part.isEmpty()) parts << part;
      return ui::spokenText(parts.join(QStringLiteral(", ")));
    }
    case Qt::ToolTipRole: return QVariant();
    default: return {};
  }
}

// A negative action is what marks a row as inert. Such rows are not enabled, so keyboard movement
// does not stop at them.
Qt::ItemFlags PersonRowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= _rows.size()) return Qt::NoItemFlags;
  if (_rows[index.row()].action < 0) return Qt::ItemNeverHasChildren;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- delegate ----

PersonRowDelegate::PersonRowDelegate(PersonRowsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

// Must give the height that paint relies on. Sections, notes and errors are measured as one text;
// items and headers go on to the stacked texts below.
QSize PersonRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const PersonRow& row = _model->row(index.row());
  const int width = viewWidth(option);
  const int inner = width - 2 * m::listRowPadding;
  switch (row.kind) {
    case PersonRow::Kind::Section: return {width, QFontMetrics(ui::font(ui::TextStyle::LabelMedium)).height() + 20 + 6};
    case PersonRow::Kind::Note:
      return {width, wrappedHeight(row.title, ui::font(ui::TextStyle::BodyMedium), inner) + 2 * m::listRowPaddingV};
    case PersonRow::Kind::Error:
      return {width, wrappedHeight(row.title, ui::font(ui::TextStyle::BodySmall), inner) + 2 * m::listRowPaddingV};
    case PersonRow::Kind::Item:
    case PersonRow::Kind::Header: break;
  }
  const int tw = textWidth(row, width);
  int h = QFontMetrics(titleFont(row)).height();
  if (!row.subtitle.isEmpty()) {
    const QFont sf = subtitleFont(row);
    // The cached count follows the rules of wrappedLines, which itemLayout calls when painting, so
    // the two agree as long as the width does.
    h += 2 + wrappedLineCount(row.subtitle, sf, tw, row.subtitleLines) * QFontMetrics(sf).lineSpacing();
  }
  if (!row.detail.isEmpty()) h += 4 + QFontMetrics(ui::font(ui::TextStyle::BodySmall)).lineSpacing();
  const int pad = row.kind == PersonRow::Kind::Header ? 2 * m::listRowPadding : 2 * m::listRowPaddingV + 4;
  // The tallest of three wins: the texts, the lead, and the minimum. With texts of 24, a lead of
  // 40 and a pad of 20 these are 44, 60 and 56, so the row is 60 high.
  return {width, std::max({h + pad, leadSize(row) + pad, kListItemMinHeight})};
}

void PersonRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const PersonRow& row = _model->row(index.row());
  const ui::Scheme& s = ui::Theme::scheme();
  const Qt::LayoutDirection dir = option.direction;
  const QRect r = option.rect;
  // Logical (left-to-right) rectangles inside the row, mirrored for right-to-left layouts.
  const auto visual = [&](const QRect& logical) { return QStyle::visualRect(dir, r, logical); };

  // Both ways out of this method restore the painter, so fonts, pens and the text direction do not
  // leak into the next row.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // Each text runs in its own direction (a Latin title keeps its ellipsis at its end); the row
  // itself is mirrored through the rectangles and alignments below.
  p->setLayoutDirection(Qt::LayoutDirectionAuto);
  paintGround(p, option, row);
  if (row.kind != PersonRow::Kind::Item && row.kind != PersonRow::Kind::Header) {
    paintTextRow(p, option, row);
    p->restore();
    return;
  }
  const ItemLayout at = itemLayout(row, r);
  if (leadSize(row)) paintLead(p, row, visual(at.lead), dir);
  if (row.chevron) ui::paintIcon(*p, ui::Icon::ChevronRight, visual(at.chevron), s.outline(), dir == Qt::RightToLeft);
  if (!row.trailing.isEmpty()) {
    p->setFont(ui::font(ui::TextStyle::BodySmall));
    p->setPen(s.outline());
    // Right is the logical end; visualAlignment turns it to the left for right-to-left layouts, as
    // visual does with the rectangle.
    p->drawText(visual(at.trailing), int(QStyle::visualAlignment(dir, Qt::AlignRight) | Qt::AlignVCenter),
                row.trailing);
  }
  paintTexts(p, row, at, r, dir);
  p->restore();
}

// ---- view ----

PersonRowsView::PersonRowsView(QWidget* parent) : ui::InteractiveListView(parent), _model(new PersonRowsModel(this)) {
  setModel(_model);
  setItemDelegate(new PersonRowDelegate(_model, this));
  setFrameShape(QFrame::NoFrame);
  // Rows differ in height, and scrolling by pixels avoids jumps of a whole row.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Tracking and the hover attribute let rows follow the pointer without a pressed button;
  // paintGround's light depends on the hover state.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
}

void PersonRowsView::setRows(QList<PersonRow> rows) {
  _model->setRows(std::move(rows));
  // In fit mode the size hint depends on the rows, so the surrounding layout has to ask for it
  // again.
  if (_fit) updateGeometry();
}

void PersonRowsView::setFitToRows(bool fit) {
  _fit = fit;
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  updateGeometry();
}

// Asks the delegate about every row. Setting option.widget matters: viewWidth then finds this
// view's viewport and measures at the real width.
int PersonRowsView::rowsHeight() const {
  QStyleOptionViewItem option;
  option.initFrom(this);
  option.widget = this;
  int h = 0;
  for (int i = 0; i < _model->rowCount(); ++i) h += itemDelegate()->sizeHint(option, _model->index(i)).height();
  return h;
}

QSize PersonRowsView::sizeHint() const {
  if (!_fit) return QListView::sizeHint();
  // The cap is the maximum height set by the owner. Ten rows of 56 need 560; with a maximum of 540
  // the list is 540 high and scrolls.
  return {QListView::sizeHint().width(), std::min(rowsHeight(), maximumHeight())};
}

// The same height as the hint, so that a layout does not squeeze the list below its rows or its
// cap; the width may shrink freely.
QSize PersonRowsView::minimumSizeHint() const {
  if (!_fit) return QListView::minimumSizeHint();
  return {0, std::min(rowsHeight(), maximumHeight())};
}

// Receivers get the row's action and not its number; the two differ as soon as headings, notes or
// extra rows stand in between.
void PersonRowsView::tapRow(const QModelIndex& index, const QPoint&, Qt::KeyboardModifiers) {
  emit chosen(_model->row(index.row()).action);
}

// The people list opens a person's actions on a long press; the picker and a person's page have
// none, and there a slow click is a click.
bool PersonRowsView::holdRow(const QModelIndex& index) {
  if (!isSignalConnected(QMetaMethod::fromSignal(&PersonRowsView::held))) return false;
  emit held(_model->row(index.row()).action);
  return true;
}

void PersonRowsView::enterRow(const QModelIndex& index) { emit chosen(_model->row(index.row()).action); }

// Title and action together tell two people of the same name apart. As the action is often an
// index, the same person at another place in the list has another identity.
QString PersonRowsView::rowIdentity(const QModelIndex& index) const {
  const PersonRow& row = _model->row(index.row());
  return row.title + QLatin1Char('\n') + QString::number(row.action);
}

void PersonRowsView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Subtitles and notes wrap by width, so a resize can change row heights; the items are laid out
  // again with fresh size hints. In fit mode the total height may change with them.
  scheduleDelayedItemsLayout();
  if (_fit) updateGeometry();
}
