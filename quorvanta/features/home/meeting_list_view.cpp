#include "features/home/meeting_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

#include "features/home/meeting_list_access.h"
#include "features/home/meeting_list_model.h"
#include "l10n/l10n.h"
#include "ui/icons.h"
#include "ui/metrics.h"
#include "ui/progress.h"
#include "ui/text_direction.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {

constexpr int kListBottomSpace = 100;      // below the last row, kept free for the floating buttons
constexpr int kErrorStateTop = 160;        // room above the error state's picture
constexpr int kFilterStateTop = 80;        // room above the no-match state's text
constexpr int kEmptyIconSize = 64;         // an empty list's picture
constexpr int kErrorIconSize = 48;         // an error's picture
constexpr int kDraftBarHeight = 6;         // a draft's upload progress in its row...
constexpr int kDraftBarGap = 6;            // ...below the title's text (its box ends 2 lower)
constexpr int kMeetingRowHeight = 72;      // a meeting in home's list
constexpr int kSuggestionLineHeight = 30;  // a meeting row's folder suggestion
constexpr int kLocalLineHeight = 18;       // a meeting row's "only on this device" line

// How strongly the accent tints a row's parts.
constexpr double kAccentSoft = 0.12;
constexpr double kAccentSelected = 0.18;
constexpr double kAccentTag = 0.10;
constexpr double kAccentWave = 0.40;

QColor accentAt(double opacity) { return ui::withAlpha(ui::Theme::scheme().accent(), opacity); }

// A phone: a rounded outline with a short line near its bottom.
void paintPhone(QPainter& p, const QRectF& box, const QColor& color) {
  const double w = box.width() * 0.5, h = box.height() * 0.8;
  const QRectF body(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, std::max(1.5, box.width() / 12)));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, w * 0.18, w * 0.18);
  const double y = body.bottom() - h * 0.14;
  p.drawLine(QPointF(body.center().x() - w * 0.15, y), QPointF(body.center().x() + w * 0.15, y));
  p.restore();
}

// A sound wave: five rounded bars of different heights.
void paintWave(QPainter& p, const QRectF& box, const QColor& color) {
  static constexpr double kHeights[] = {0.35, 0.7, 1.0, 0.6, 0.3};
  const double bar = box.width() / 9;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (int i = 0; i < 5; ++i) {
    const double h = box.height() * kHeights[i];
    const QRectF r(box.left() + bar * (2 * i), box.center().y() - h / 2, bar, h);
    p.drawRoundedRect(r, bar / 2, bar / 2);
  }
  p.restore();
}

void paintAvatar(QPainter& p, const QRect& circle, RowAvatar avatar, double phase) {
  const ui::Scheme& s = ui::Theme::scheme();
  QColor background, foreground;
  ui::Icon icon = ui::Icon::None;
  switch (avatar) {
    case RowAvatar::Selected:
      background = accentAt(kAccentSelected), foreground = s.accent(), icon = ui::Icon::Check;
      break;
    case RowAvatar::Processing: background = accentAt(kAccentSoft), foreground = s.accent(); break;
    case RowAvatar::Error:
      background = s[ui::ColorRole::ErrorContainer], foreground = s[ui::ColorRole::OnErrorContainer];
      icon = ui::Icon::Warning;
      break;
    case RowAvatar::Document:
      background = accentAt(kAccentSoft), foreground = s.accent(), icon = ui::Icon::Document;
      break;
    case RowAvatar::Local: background = accentAt(kAccentSoft), foreground = s.accent(); break;
    case RowAvatar::Upload:
      background = s[ui::ColorRole::ErrorContainer], foreground = s[ui::ColorRole::OnErrorContainer];
      icon = ui::Icon::Upload;
      break;
    case RowAvatar::Uploading: background = s.accent(), foreground = s.onAccent(); break;
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(background);
  p.drawEllipse(circle);
  p.restore();
  const QRectF inner = QRectF(circle).adjusted(10, 10, -10, -10);
  if (avatar == RowAvatar::Processing || avatar == RowAvatar::Uploading) {
    const QRectF ring(circle.center().x() - m::ringSize / 2.0 + 0.5, circle.center().y() - m::ringSize / 2.0 + 0.5,
                      m::ringSize, m::ringSize);
    ui::ProgressRing::paintRing(p, ring, foreground, phase, std::nullopt, 2.0);
  } else if (avatar == RowAvatar::Local) {
    paintPhone(p, inner, foreground);
  } else {
    ui::paintIcon(p, icon, inner, foreground);
  }
}

// The progress of an upload: a bar with rounded ends, the done part in the accent colour from the
// row's start side.
void paintUploadBar(QPainter& p, const QRect& rect, double fraction, bool rightToLeft) {
  const ui::Scheme& s = ui::Theme::scheme();
  const double radius = kDraftBarHeight / 2.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(s.surfaceContainerHighest());
  p.drawRoundedRect(rect, radius, radius);
  const int done = int(std::lround(rect.width() * std::clamp(fraction, 0.0, 1.0)));
  if (done > 0) {
    QRect filled(rect.left(), rect.top(), done, rect.height());
    if (rightToLeft) filled.moveRight(rect.right());
    p.setBrush(s.accent());
    p.drawRoundedRect(filled, radius, radius);
  }
  p.restore();
}

int wrappedHeight(const QFont& font, int width, const QString& text) {
  return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
}

QFont titleFont() { return ui::font(ui::TextStyle::BodyLarge, m::semiBold); }
QFont subtitleFont() { return ui::font(ui::TextStyle::BodySmall); }

int rowHeight(const HomeRow& row, int width) {
  const int textWidth = width - 2 * m::pagePadding;
  switch (row.kind) {
    case HomeRowKind::Meeting: return kMeetingRowHeight + (row.suggestion ? kSuggestionLineHeight : 0);
    case HomeRowKind::LocalMeeting: return kMeetingRowHeight + (row.subtitle.isEmpty() ? 0 : kLocalLineHeight);
    case HomeRowKind::Draft:
    case HomeRowKind::Saving: return kMeetingRowHeight;
    case HomeRowKind::FilterEmpty:
      return kFilterStateTop + wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, row.text) + m::pagePadding;
    case HomeRowKind::ErrorView:
      return kErrorStateTop + kErrorIconSize + m::pagePadding +
             wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, row.text);
    case HomeRowKind::EmptyState:
      return m::emptyStateTop + kEmptyIconSize + 2 * m::pagePadding +
             wrappedHeight(ui::font(ui::TextStyle::TitleLarge, m::extraBold), textWidth, row.title) +
             m::pagePadding / 2 + wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, row.subtitle) +
             m::pagePadding + wrappedHeight(ui::font(ui::TextStyle::BodySmall), textWidth - 24, row.text);
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: return 0;  // the row's widget decides
  }
  return kMeetingRowHeight;
}

}  // namespace

MeetingRowDelegate::MeetingRowDelegate(QListView* view) : QStyledItemDelegate(view), _view(view) {}

const HomeRow* MeetingRowDelegate::rowOf(const QModelIndex& index) const {
  auto* model = qobject_cast<const MeetingListModel*>(index.model());
  return model ? model->rowAt(index.row()) : nullptr;
}

QRect MeetingRowDelegate::column(const QRect& rect) {
  const int width = std::min(rect.width(), m::formColumn);
  return QRect(rect.left() + (rect.width() - width) / 2, rect.top(), width, rect.height());
}

QSize MeetingRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const HomeRow* row = rowOf(index);
  const int width = column(QRect(0, 0, _view->viewport()->width(), 1)).width();
  if (!row) return {width, 0};
  if (row->kind == HomeRowKind::SignInCard || row->kind == HomeRowKind::TipCard || row->kind == HomeRowKind::Chips) {
    QWidget* w = _view->indexWidget(index);
    if (!w) return {width, 0};
    const int full = _view->viewport()->width();
    return {full, w->hasHeightForWidth() ? w->heightForWidth(full) : w->sizeHint().height()};
  }
  Q_UNUSED(option);
  return {width, rowHeight(*row, width)};
}

QRect MeetingRowDelegate::suggestionRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  if (!row.suggestion) return {};
  const QRect col = column(option.rect);
  const QFontMetrics fm(ui::font(ui::TextStyle::LabelMedium));
  const int left = col.left() + m::pagePadding + m::avatarSize + m::leadingGap;
  const int width = std::min(fm.horizontalAdvance(*row.suggestion) + 28, col.right() - left - m::pagePadding - 32);
  const QRect r(left, option.rect.top() + kMeetingRowHeight - 8, width, 24);
  return QStyle::visualRect(option.direction, col, r);
}

QRect MeetingRowDelegate::suggestionCloseRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  if (!row.suggestion) return {};
  const QRect col = column(option.rect);
  const QRect label = QStyle::visualRect(option.direction, col, suggestionRect(option, row));
  const QRect r(label.right() + 6, label.top(), 24, 24);
  return QStyle::visualRect(option.direction, col, r);
}

QRect MeetingRowDelegate::deleteRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  if (!row.deletable) return {};
  const QRect col = column(option.rect);
  const QRect r(col.right() - m::pagePadding - m::iconButtonSize + 8,
                option.rect.top() + (kMeetingRowHeight - m::iconButtonSize) / 2, m::iconButtonSize, m::iconButtonSize);
  return QStyle::visualRect(option.direction, col, r);
}

void MeetingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const HomeRow* row = rowOf(index);
  if (!row) return;
  const ui::Scheme& s = ui::Theme::scheme();
  const QRect col = column(option.rect);
  const auto visual = [&](const QRect& r) { return QStyle::visualRect(option.direction, col, r); };
  const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
  const int flags = int(QStyle::visualAlignment(option.direction, start));
  p->save();

  switch (row->kind) {
    case HomeRowKind::Meeting:
    case HomeRowKind::LocalMeeting:
    case HomeRowKind::Draft:
    case HomeRowKind::Saving: {
      if (row->selected)
        p->fillRect(option.rect, accentAt(kAccentTag));
      else if (option.state & QStyle::State_MouseOver)
        p->fillRect(option.rect, s.surfaceContainerLow());
      if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(s.primary(), 2));
        p->drawRect(option.rect.adjusted(1, 1, -2, -2));
      }
      const RowAvatar avatar = row->avatar;
      const int top = option.rect.top();
      paintAvatar(*p,
                  visual(QRect(col.left() + m::pagePadding, top + (kMeetingRowHeight - m::avatarSize) / 2,
                               m::avatarSize, m::avatarSize)),
                  avatar, spinPhase);
      const int textLeft = col.left() + m::pagePadding + m::avatarSize + m::leadingGap;
      const int trailing = row->star ? m::inlineIconSize + 12 : row->deletable ? m::iconButtonSize : 0;
      const int textWidth = col.right() - m::pagePadding - trailing - textLeft;
      const bool twoLines = !row->subtitle.isEmpty() || row->kind == HomeRowKind::LocalMeeting || row->progress;
      int y = top + (twoLines ? 14 : 24);
      p->setFont(titleFont());
      p->setPen(s.onSurface());
      ui::drawText(p, visual(QRect(textLeft, y, textWidth, 24)), flags, row->title, ui::Elide::End);
      y += 24;
      p->setFont(subtitleFont());
      if (!row->subtitle.isEmpty()) {
        p->setPen(row->avatar == RowAvatar::Error ? s.error() : s.onSurfaceVariant());
        ui::drawText(p, visual(QRect(textLeft, y, textWidth, 20)), flags, row->subtitle, ui::Elide::End);
        y += 20;
      }
      if (row->progress)
        paintUploadBar(*p, visual(QRect(textLeft, y + kDraftBarGap - 2, textWidth, kDraftBarHeight)), *row->progress,
                       option.direction == Qt::RightToLeft);
      if (row->kind == HomeRowKind::LocalMeeting) {
        paintPhone(*p, visual(QRect(textLeft - 2, y + 2, 16, 16)), s.outline());
        p->setPen(s.outline());
        ui::drawText(p, visual(QRect(textLeft + 18, y, textWidth - 18, 20)), flags, row->text, ui::Elide::End);
      }
      if (row->star) {
        ui::paintIcon(
            *p, ui::Icon::StarFilled,
            visual(QRect(col.right() - m::pagePadding - m::inlineIconSize,
                         top + (kMeetingRowHeight - m::inlineIconSize) / 2, m::inlineIconSize, m::inlineIconSize)),
            s.accent());
      }
      if (row->deletable) {
        const QRectF button(deleteRect(option, *row));
        const double inset = (m::iconButtonSize - m::actionIconSize) / 2.0;
        ui::paintIcon(*p, ui::Icon::Delete, button.adjusted(inset, inset, -inset, -inset), s.onSurfaceVariant());
      }
      if (row->suggestion) {
        const QRect label = suggestionRect(option, *row);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(accentAt(kAccentTag));
        p->drawRoundedRect(label, 12, 12);
        p->setFont(ui::font(ui::TextStyle::LabelMedium));
        p->setPen(s.accent());
        ui::drawText(p, label.adjusted(10, 0, -10, 0), Qt::AlignCenter, *row->suggestion, ui::Elide::End);
        ui::paintIcon(*p, ui::Icon::Close, QRectF(suggestionCloseRect(option, *row)).adjusted(5, 5, -5, -5),
                      s.onSurfaceVariant());
      }
      break;
    }
    case HomeRowKind::FilterEmpty: {
      p->setFont(ui::font(ui::TextStyle::BodyMedium));
      p->setPen(s.onSurfaceVariant());
      p->drawText(col.adjusted(m::pagePadding, kFilterStateTop, -m::pagePadding, 0),
                  Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, row->text);
      break;
    }
    case HomeRowKind::ErrorView: {
      int y = option.rect.top() + kErrorStateTop;
      ui::paintIcon(*p, ui::Icon::CloudOff,
                    QRectF(col.center().x() - kErrorIconSize / 2.0, y, kErrorIconSize, kErrorIconSize), s.outline());
      y += kErrorIconSize + m::pagePadding;
      p->setFont(ui::font(ui::TextStyle::BodyMedium));
      p->setPen(s.outline());
      p->drawText(QRect(col.left() + m::pagePadding, y, col.width() - 2 * m::pagePadding, option.rect.bottom() - y),
                  Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, row->text);
      break;
    }
    case HomeRowKind::EmptyState: {
      const int textWidth = col.width() - 2 * m::pagePadding;
      int y = option.rect.top() + m::emptyStateTop;
      paintWave(*p, QRectF(col.center().x() - kEmptyIconSize / 2.0, y, kEmptyIconSize, kEmptyIconSize),
                accentAt(kAccentWave));
      y += kEmptyIconSize + 2 * m::pagePadding;
      const QFont title = ui::font(ui::TextStyle::TitleLarge, m::extraBold);
      p->setFont(title);
      p->setPen(s.onSurface());
      const int th = wrappedHeight(title, textWidth, row->title);
      p->drawText(QRect(col.left() + m::pagePadding, y, textWidth, th), Qt::AlignHCenter | Qt::TextWordWrap,
                  row->title);
      y += th + m::pagePadding / 2;
      const QFont body = ui::font(ui::TextStyle::BodyMedium);
      p->setFont(body);
      p->setPen(s.onSurfaceVariant());
      const int bh = wrappedHeight(body, textWidth, row->subtitle);
      p->drawText(QRect(col.left() + m::pagePadding, y, textWidth, bh), Qt::AlignHCenter | Qt::TextWordWrap,
                  row->subtitle);
      y += bh + m::pagePadding;
      const QFont small = ui::font(ui::TextStyle::BodySmall);
      const QFontMetrics smallMetrics(small);
      const int hintWidth = std::min(textWidth - 24, smallMetrics.horizontalAdvance(row->text) + 1);
      const int hh = wrappedHeight(small, hintWidth, row->text);
      const int rowLeft = col.center().x() - (hintWidth + 24) / 2;
      ui::paintIcon(*p, ui::Icon::AudioFile, visual(QRect(rowLeft, y, 18, 18)), s.onSurfaceVariant());
      p->setFont(small);
      p->drawText(visual(QRect(rowLeft + 24, y, hintWidth, hh)),
                  int(QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignTop)) | Qt::TextWordWrap,
                  row->text);
      break;
    }
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: break;
  }
  p->restore();
}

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
  if (row->deletable) return {{deleteButtonRect(index.row()), l10n(this)->deleteRecording(), -1}};
  if (!row->suggestion) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  return {{_delegate->suggestionRect(option, *row), *row->suggestion, 12},
          {_delegate->suggestionCloseRect(option, *row), l10n(this)->dismiss(), -1}};
}

void HomeMeetingList::pressRowControl(const QModelIndex& index, int control) {
  const HomeRow* row = _model ? _model->rowAt(index.row()) : nullptr;
  if (row && row->deletable)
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
    if (row && row->deletable) {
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
  return row ? QString::number(int(row->kind)) + QLatin1Char(':') + row->id : QString();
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

void HomeMeetingList::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  scheduleDelayedItemsLayout();  // wrapped texts and cards change height with the width
}
