/*
 * Shows a meeting's transcript as a list in which each segment is a speaker's line above its
 * wrapped text. The model keeps copies of the speakers and texts, the delegate measures and paints
 * them, and newTranscriptView() joins both to a view. sizeHint() and paint() must agree on fonts,
 * paddings and width, or text is cut off or leaves gaps.
 */
#include "features/teams/team_transcript_view.h"

#include <QPainter>
#include <QStyle>

#include "ui/accessibility.h"
#include "ui/metrics.h"
#include "ui/text_direction.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {

constexpr int kTeamTranscriptPadding = 12;  // the list's sides
// The line around a highlighted entry, drawn within its box, and the box's corners.
constexpr qreal kHighlightBorder = 1.5;
constexpr qreal kHighlightCorner = 10;

// The width left for text inside both paddings, equal to that of `inner` in paint(). If the
// compact padding were 10, a row 400 wide would leave 400 - 2 * (12 + 10) = 356. The floor of 80
// keeps the wrapping sensible while the view is very narrow or has no width yet.
int textWidth(const QStyleOptionViewItem& option) {
  return std::max(80, option.rect.width() - 2 * (kTeamTranscriptPadding + m::cardPaddingCompact));
}
}  // namespace

void TranscriptModel::setSegments(const qv::Meeting& meeting, std::optional<qsizetype> highlight) {
  // Both lists are refilled within one reset, so a row always means the same segment in each and
  // views drop their old indexes.
  beginResetModel();
  _speakers.clear();
  _texts.clear();
  for (const qv::Segment& segment : meeting.segments) {
    _speakers << meeting.speakerName(segment.speaker);
    _texts << segment.text;
  }
  _highlight = highlight;
  endResetModel();
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _texts.size()) return {};
  switch (role) {
    case Qt::DisplayRole: return _texts[index.row()];
    case SpeakerRole: return _speakers[index.row()];
    // False for every row when nothing is highlighted.
    case HighlightRole: return _highlight && *_highlight == index.row();
    case Qt::AccessibleTextRole:
      return ui::spokenText(_speakers[index.row()] + QStringLiteral(": ") + _texts[index.row()]);
    default: return {};
  }
}

QSize TranscriptDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFontMetrics speaker(ui::font(ui::TextStyle::LabelLarge));
  const QFontMetrics body(ui::font(ui::TextStyle::BodyMedium));
  // The height of 100000 is only room to wrap in; the result is the height the text really takes.
  const QRect text = body.boundingRect(QRect(0, 0, textWidth(option), 100000), Qt::TextWordWrap,
                                       index.data(Qt::DisplayRole).toString());
  // Half the side padding lies above and below each box, 6 and 6, so neighbouring boxes stand 12
  // apart.
  return {option.rect.width(),
          2 * (kTeamTranscriptPadding / 2 + m::cardPaddingCompact) + speaker.height() + m::tightGap + text.height()};
}

void TranscriptDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ui::Scheme& s = ui::Theme::scheme();
  const QRect box = option.rect.adjusted(kTeamTranscriptPadding, kTeamTranscriptPadding / 2, -kTeamTranscriptPadding,
                                         -kTeamTranscriptPadding / 2);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (index.data(TranscriptModel::HighlightRole).toBool()) {
    // A pen is centred on its path, so the outline is moved in by half its width, 0.75, to stay
    // within the box.
    const qreal in = kHighlightBorder / 2;
    p->setPen(QPen(s.accent(), kHighlightBorder));
    p->setBrush(ui::withAlpha(s.accent(), 0.10));
    p->drawRoundedRect(QRectF(box).adjusted(in, in, -in, -in), kHighlightCorner, kHighlightCorner);
  }
  // Each text reads in its own direction from the window's start side.
  const int align = int(QStyle::visualAlignment(option.direction, Qt::AlignLeft));
  const QRect inner =
      box.adjusted(m::cardPaddingCompact, m::cardPaddingCompact, -m::cardPaddingCompact, -m::cardPaddingCompact);
  const QFont speakerFont = ui::font(ui::TextStyle::LabelLarge);
  p->setFont(speakerFont);
  p->setPen(s.accent());
  const int speakerHeight = QFontMetrics(speakerFont).height();
  ui::drawText(p, QRect(inner.left(), inner.top(), inner.width(), speakerHeight), align | Qt::AlignVCenter,
               index.data(TranscriptModel::SpeakerRole).toString(), ui::Elide::End);
  p->setFont(ui::font(ui::TextStyle::BodyMedium));
  p->setPen(s.onSurface());
  ui::drawText(p, inner.adjusted(0, speakerHeight + m::tightGap, 0, 0), align | Qt::TextWordWrap,
               index.data(Qt::DisplayRole).toString());
  p->restore();
}

QListView* newTranscriptView(TranscriptModel* model, QWidget* parent) {
  auto* view = new QListView(parent);
  view->setModel(model);
  // A view does not take ownership of its delegate or its model: the delegate is made its child
  // here, and the model stays with the caller.
  view->setItemDelegate(new TranscriptDelegate(view));
  view->setFrameShape(QFrame::NoFrame);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lays the rows out again when the view is resized, as their heights depend on the width.
  view->setResizeMode(QListView::Adjust);
  view->setWordWrap(true);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->viewport()->setAutoFillBackground(false);
  return view;
}
