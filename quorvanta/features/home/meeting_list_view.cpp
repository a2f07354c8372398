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
QFont emptyTitleFont() { return ui::font(ui::TextStyle::TitleLarge, m::extraBold); }

int rowHeight(const HomeRow& row, int width) {
  const int textWidth = width - 2 * m::pagePadding;
  switch (row.kind()) {
    case HomeRowKind::Meeting:
      return kMeetingRowHeight + (std::get<MeetingRow>(row.data).suggestion ? kSuggestionLineHeight : 0);
    case HomeRowKind::LocalMeeting:
      return kMeetingRowHeight + (std::get<LocalMeetingRow>(row.data).subtitle.isEmpty() ? 0 : kLocalLineHeight);
    case HomeRowKind::Draft:
    case HomeRowKind::Saving:
    case HomeRowKind::Unfinished: return kMeetingRowHeight;
    case HomeRowKind::FilterEmpty:
      return kFilterStateTop +
             wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, std::get<FilterEmptyRow>(row.data).text) +
             m::pagePadding;
    case HomeRowKind::ErrorView:
      return kErrorStateTop + kErrorIconSize + m::pagePadding +
             wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, std::get<ErrorViewRow>(row.data).text);
    case HomeRowKind::EmptyState: {
      const auto& empty = std::get<EmptyStateRow>(row.data);
      return m::emptyStateTop + kEmptyIconSize + 2 * m::pagePadding +
             wrappedHeight(emptyTitleFont(), textWidth, empty.title) + m::pagePadding / 2 +
             wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, empty.body) + m::pagePadding +
             wrappedHeight(ui::font(ui::TextStyle::BodySmall), textWidth - 24, empty.importHint);
    }
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: return 0;  // the row's widget decides
  }
  return kMeetingRowHeight;
}

// What a listed row (a meeting, a local meeting, a draft or a recording being saved) paints; none
// for the other kinds.
struct ListedFace {
  QString title;
  QString subtitle;
  RowAvatar avatar = RowAvatar::Document;
  bool selected = false;
  bool star = false;
  bool deletable = false;
  std::optional<double> progress;
  std::optional<QString> suggestion;
  std::optional<QString> deviceLine;  // a local meeting's "only on this device" line
};

std::optional<ListedFace> listedFace(const HomeRow& row) {
  if (const auto* meeting = row.as<MeetingRow>())
    return ListedFace{.title = meeting->title,
                      .subtitle = meeting->subtitle,
                      .avatar = meeting->avatar,
                      .selected = meeting->selected,
                      .star = meeting->star,
                      .suggestion = meeting->suggestion};
  if (const auto* local = row.as<LocalMeetingRow>())
    return ListedFace{
        .title = local->title, .subtitle = local->subtitle, .avatar = local->avatar, .deviceLine = local->deviceLine};
  if (const auto* draft = row.as<DraftRow>())
    return ListedFace{.title = draft->title,
                      .subtitle = draft->subtitle,
                      .avatar = draft->avatar,
                      .deletable = draft->deletable,
                      .progress = draft->progress};
  if (const auto* saving = row.as<SavingRow>())
    return ListedFace{.title = saving->title, .subtitle = saving->subtitle, .avatar = saving->avatar};
  if (const auto* unfinished = row.as<UnfinishedRow>())
    return ListedFace{.title = unfinished->title, .subtitle = unfinished->subtitle, .avatar = unfinished->avatar};
  return std::nullopt;
}

// Where a listed row's parts go, in the row's direction; a part the row does not show is empty.
struct ListedLayout {
  QRect avatar;
  QRect title;
  QRect subtitle;
  QRect uploadBar;
  QRect devicePhone;
  QRect deviceText;
  QRect star;
};

ListedLayout listedLayout(const QStyleOptionViewItem& option, const QRect& col, const ListedFace& face) {
  const auto visual = [&](const QRect& r) { return QStyle::visualRect(option.direction, col, r); };
  const int top = option.rect.top();
  ListedLayout at;
  at.avatar = visual(
      QRect(col.left() + m::pagePadding, top + (kMeetingRowHeight - m::avatarSize) / 2, m::avatarSize, m::avatarSize));
  const int textLeft = col.left() + m::pagePadding + m::avatarSize + m::leadingGap;
  const int trailing = face.star ? m::inlineIconSize + 12 : face.deletable ? m::iconButtonSize : 0;
  const int textWidth = col.right() - m::pagePadding - trailing - textLeft;
  const bool twoLines = !face.subtitle.isEmpty() || face.deviceLine || face.progress;
  int y = top + (twoLines ? 14 : 24);
  at.title = visual(QRect(textLeft, y, textWidth, 24));
  y += 24;
  if (!face.subtitle.isEmpty()) {
    at.subtitle = visual(QRect(textLeft, y, textWidth, 20));
    y += 20;
  }
  if (face.progress) at.uploadBar = visual(QRect(textLeft, y + kDraftBarGap - 2, textWidth, kDraftBarHeight));
  if (face.deviceLine) {
    at.devicePhone = visual(QRect(textLeft - 2, y + 2, 16, 16));
    at.deviceText = visual(QRect(textLeft + 18, y, textWidth - 18, 20));
  }
  if (face.star)
    at.star = visual(QRect(col.right() - m::pagePadding - m::inlineIconSize,
                           top + (kMeetingRowHeight - m::inlineIconSize) / 2, m::inlineIconSize, m::inlineIconSize));
  return at;
}

// The row's ground: tinted while selected, lit under the pointer, outlined while the keyboard is on it.
void paintListedGround(QPainter& p, const QStyleOptionViewItem& option, const ListedFace& face) {
  const ui::Scheme& s = ui::Theme::scheme();
  if (face.selected)
    p.fillRect(option.rect, accentAt(kAccentTag));
  else if (option.state & QStyle::State_MouseOver)
    p.fillRect(option.rect, s.surfaceContainerLow());
  if (option.state & QStyle::State_HasFocus) {
    p.setPen(QPen(s.primary(), 2));
    p.drawRect(option.rect.adjusted(1, 1, -2, -2));
  }
}

// The title and the line under it: the second line, the upload's bar or the device line.
void paintListedTexts(QPainter& p, const QStyleOptionViewItem& option, const ListedFace& face, const ListedLayout& at) {
  const ui::Scheme& s = ui::Theme::scheme();
  const int flags = int(QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignVCenter));
  p.setFont(titleFont());
  p.setPen(s.onSurface());
  ui::drawText(&p, at.title, flags, face.title, ui::Elide::End);
  p.setFont(subtitleFont());
  if (!face.subtitle.isEmpty()) {
    p.setPen(face.avatar == RowAvatar::Error ? s.error() : s.onSurfaceVariant());
    ui::drawText(&p, at.subtitle, flags, face.subtitle, ui::Elide::End);
  }
  if (face.progress) paintUploadBar(p, at.uploadBar, *face.progress, option.direction == Qt::RightToLeft);
  if (face.deviceLine) {
    paintPhone(p, at.devicePhone, s.outline());
    p.setPen(s.outline());
    ui::drawText(&p, at.deviceText, flags, *face.deviceLine, ui::Elide::End);
  }
}

// A folder suggestion: a tinted label that files the meeting, and a button that dismisses it.
void paintSuggestion(QPainter& p, const QRect& label, const QRect& close, const QString& text) {
  const ui::Scheme& s = ui::Theme::scheme();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(accentAt(kAccentTag));
  p.drawRoundedRect(label, 12, 12);
  p.setFont(ui::font(ui::TextStyle::LabelMedium));
  p.setPen(s.accent());
  ui::drawText(&p, label.adjusted(10, 0, -10, 0), Qt::AlignCenter, text, ui::Elide::End);
  ui::paintIcon(p, ui::Icon::Close, QRectF(close).adjusted(5, 5, -5, -5), s.onSurfaceVariant());
}

void paintFilterEmpty(QPainter& p, const QRect& col, const FilterEmptyRow& row) {
  p.setFont(ui::font(ui::TextStyle::BodyMedium));
  p.setPen(ui::Theme::scheme().onSurfaceVariant());
  p.drawText(col.adjusted(m::pagePadding, kFilterStateTop, -m::pagePadding, 0),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, row.text);
}

void paintErrorView(QPainter& p, const QRect& rect, const QRect& col, const ErrorViewRow& row) {
  const ui::Scheme& s = ui::Theme::scheme();
  int y = rect.top() + kErrorStateTop;
  ui::paintIcon(p, ui::Icon::CloudOff,
                QRectF(col.center().x() - kErrorIconSize / 2.0, y, kErrorIconSize, kErrorIconSize), s.outline());
  y += kErrorIconSize + m::pagePadding;
  p.setFont(ui::font(ui::TextStyle::BodyMedium));
  p.setPen(s.outline());
  p.drawText(QRect(col.left() + m::pagePadding, y, col.width() - 2 * m::pagePadding, rect.bottom() - y),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, row.text);
}

// Where a first run's parts go: the wave, the title, the body, and the import hint with its icon.
struct EmptyLayout {
  QRectF wave;
  QRect title;
  QRect body;
  QRect hintIcon;
  QRect hint;
};

EmptyLayout emptyLayout(const QStyleOptionViewItem& option, const QRect& col, const EmptyStateRow& row) {
  const auto visual = [&](const QRect& r) { return QStyle::visualRect(option.direction, col, r); };
  const int textWidth = col.width() - 2 * m::pagePadding;
  EmptyLayout at;
  int y = option.rect.top() + m::emptyStateTop;
  at.wave = QRectF(col.center().x() - kEmptyIconSize / 2.0, y, kEmptyIconSize, kEmptyIconSize);
  y += kEmptyIconSize + 2 * m::pagePadding;
  const int th = wrappedHeight(emptyTitleFont(), textWidth, row.title);
  at.title = QRect(col.left() + m::pagePadding, y, textWidth, th);
  y += th + m::pagePadding / 2;
  const int bh = wrappedHeight(ui::font(ui::TextStyle::BodyMedium), textWidth, row.body);
  at.body = QRect(col.left() + m::pagePadding, y, textWidth, bh);
  y += bh + m::pagePadding;
  const QFont small = ui::font(ui::TextStyle::BodySmall);
  const int hintWidth = std::min(textWidth - 24, QFontMetrics(small).horizontalAdvance(row.importHint) + 1);
  const int hh = wrappedHeight(small, hintWidth, row.importHint);
  const int rowLeft = col.center().x() - (hintWidth + 24) / 2;
  at.hintIcon = visual(QRect(rowLeft, y, 18, 18));
  at.hint = visual(QRect(rowLeft + 24, y, hintWidth, hh));
  return at;
}

void paintEmptyState(QPainter& p, const QStyleOptionViewItem& option, const QRect& col, const EmptyStateRow& row) {
  const ui::Scheme& s = ui::Theme::scheme();
  const EmptyLayout at = emptyLayout(option, col, row);
  paintWave(p, at.wave, accentAt(kAccentWave));
  p.setFont(emptyTitleFont());
  p.setPen(s.onSurface());
  p.drawText(at.title, Qt::AlignHCenter | Qt::TextWordWrap, row.title);
  p.setFont(ui::font(ui::TextStyle::BodyMedium));
  p.setPen(s.onSurfaceVariant());
  p.drawText(at.body, Qt::AlignHCenter | Qt::TextWordWrap, row.body);
  ui::paintIcon(p, ui::Icon::AudioFile, at.hintIcon, s.onSurfaceVariant());
  p.setFont(ui::font(ui::TextStyle::BodySmall));
  p.drawText(at.hint, int(QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignTop)) | Qt::TextWordWrap,
             row.importHint);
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
  if (row->kind() == HomeRowKind::SignInCard || row->kind() == HomeRowKind::TipCard ||
      row->kind() == HomeRowKind::Chips) {
    QWidget* w = _view->indexWidget(index);
    if (!w) return {width, 0};
    const int full = _view->viewport()->width();
    return {full, w->hasHeightForWidth() ? w->heightForWidth(full) : w->sizeHint().height()};
  }
  Q_UNUSED(option);
  return {width, rowHeight(*row, width)};
}

QRect MeetingRowDelegate::suggestionRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  const MeetingRow* meeting = row.as<MeetingRow>();
  if (!meeting || !meeting->suggestion) return {};
  const QRect col = column(option.rect);
  const QFontMetrics fm(ui::font(ui::TextStyle::LabelMedium));
  const int left = col.left() + m::pagePadding + m::avatarSize + m::leadingGap;
  const int width = std::min(fm.horizontalAdvance(*meeting->suggestion) + 28, col.right() - left - m::pagePadding - 32);
  const QRect r(left, option.rect.top() + kMeetingRowHeight - 8, width, 24);
  return QStyle::visualRect(option.direction, col, r);
}

QRect MeetingRowDelegate::suggestionCloseRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  const MeetingRow* meeting = row.as<MeetingRow>();
  if (!meeting || !meeting->suggestion) return {};
  const QRect col = column(option.rect);
  const QRect label = QStyle::visualRect(option.direction, col, suggestionRect(option, row));
  const QRect r(label.right() + 6, label.top(), 24, 24);
  return QStyle::visualRect(option.direction, col, r);
}

QRect MeetingRowDelegate::deleteRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  if (!offersDelete(row)) return {};
  const QRect col = column(option.rect);
  const QRect r(col.right() - m::pagePadding - m::iconButtonSize + 8,
                option.rect.top() + (kMeetingRowHeight - m::iconButtonSize) / 2, m::iconButtonSize, m::iconButtonSize);
  return QStyle::visualRect(option.direction, col, r);
}

void MeetingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const HomeRow* row = rowOf(index);
  if (!row) return;
  const QRect col = column(option.rect);
  p->save();
  switch (row->kind()) {
    case HomeRowKind::Meeting:
    case HomeRowKind::LocalMeeting:
    case HomeRowKind::Draft:
    case HomeRowKind::Saving:
    case HomeRowKind::Unfinished: _paintListed(*p, option, *row); break;
    case HomeRowKind::FilterEmpty: paintFilterEmpty(*p, col, std::get<FilterEmptyRow>(row->data)); break;
    case HomeRowKind::ErrorView: paintErrorView(*p, option.rect, col, std::get<ErrorViewRow>(row->data)); break;
    case HomeRowKind::EmptyState: paintEmptyState(*p, option, col, std::get<EmptyStateRow>(row->data)); break;
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    case HomeRowKind::Chips: break;
  }
  p->restore();
}

void MeetingRowDelegate::_paintListed(QPainter& p, const QStyleOptionViewItem& option, const HomeRow& row) const {
  const std::optional<ListedFace> face = listedFace(row);
  if (!face) return;
  const ui::Scheme& s = ui::Theme::scheme();
  const ListedLayout at = listedLayout(option, column(option.rect), *face);
  paintListedGround(p, option, *face);
  paintAvatar(p, at.avatar, face->avatar, spinPhase);
  paintListedTexts(p, option, *face, at);
  if (face->star) ui::paintIcon(p, ui::Icon::StarFilled, at.star, s.accent());
  if (face->deletable) {
    const QRectF button(deleteRect(option, row));
    const double inset = (m::iconButtonSize - m::actionIconSize) / 2.0;
    ui::paintIcon(p, ui::Icon::Delete, button.adjusted(inset, inset, -inset, -inset), s.onSurfaceVariant());
  }
  if (face->suggestion)
    paintSuggestion(p, suggestionRect(option, row), suggestionCloseRect(option, row), *face->suggestion);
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
