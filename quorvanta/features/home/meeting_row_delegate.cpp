// The painted rows of home's list. Usage: see meeting_row_delegate.h.

#include "features/home/meeting_row_delegate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "features/home/meeting_list_model.h"
#include "l10n/l10n.h"
#include "ui/icons.h"
#include "ui/metrics.h"
#include "ui/progress.h"
#include "ui/text_direction.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {

// rowHeight() counts this room, and paintErrorView() starts its picture below the same room. The
// picture and text sizes are likewise added up in both places, so a change to one sum needs the
// same change in the other, or the text runs out of its row.
constexpr int kErrorStateTop = 160;        // room above the error state's picture
constexpr int kFilterStateTop = 80;        // room above the no-match state's text
constexpr int kEmptyIconSize = 64;         // an empty list's picture
constexpr int kErrorIconSize = 48;         // an error's picture
// Both the room left for the icon and the width the hint loses to it: rowHeight() and
// emptyLayout() each take it off the text width before they wrap the hint.
constexpr int kImportHintIndent = 24;      // the empty list's import hint from its icon's start

// The measures of a listed row (a meeting, a local meeting, a draft): read by its height, its
// layout and the places of its own controls.
struct ListedRowStyle {
  // With two lines the parts fill this height exactly: 14 above, 24 of title, 20 of subtitle and
  // 14 left below. A title alone has 24 above, its own 24 and 24 below. Changing one of these
  // numbers shifts the texts off the middle unless the others follow.
  int height = 72;          // the row without its extra lines
  // The label starts at 72 - 8 = 64 and is 24 high, so it ends at 88 in a row of 72 + 30 = 102.
  int suggestionLine = 30;  // the folder suggestion below a meeting's texts
  int localLine = 18;       // a local meeting's "only on this device" line
  int titleTop = 14;        // the title's top above a second line...
  int titleTopAlone = 24;   // ...and where it stands alone
  int titleLine = 24;
  int subtitleLine = 20;
  int starRoom = 12;        // between the texts and a star
  // Without a subtitle the bar runs from 14 + 24 + 4 = 42 to 48 below the row's top. Under a
  // subtitle it runs from 62 to 68, still inside the 72 of the row, which is why an upload adds no
  // height.
  int barHeight = 6;        // a draft's upload progress...
  int barGap = 4;           // ...below the title's line
  // Measured from the texts' start, the phone covers -2 to 14 and the line's text begins at 18, so
  // 4 pixels stay between them.
  int phoneSize = 16;       // the phone before a local meeting's device line...
  int phoneDrop = 2;        // ...set this far down and back from the texts' start
  int deviceTextIndent = 18;
  int suggestionHeight = 24;
  int suggestionRise = 8;      // the suggestion reaches up into the row by this much
  // The label is this much wider than its text, while the insets take 10 at each end. The 8 pixels
  // left over keep a text that fits from being shortened.
  int suggestionPadding = 28;  // the label's room beside its text
  // Must hold the close button: a gap of 6 and a size of 24 need 30 of these 32.
  int suggestionEndRoom = 32;  // kept free at the row's end beyond the label
  int suggestionInset = 10;    // the label's text from its ends
  int closeGap = 6;            // between the label and its close button
  int closeSize = 24;
  int closeIconInset = 5;  // the close mark inside its button
  int deleteOverhang = 8;  // a draft's delete button reaches past the row's padding
  int avatarIconInset = 10;  // the avatar's icon or phone inside its circle
  // The keyboard's outline: its width, and how far inside the row it is drawn (a drawn rectangle
  // reaches a pixel past its right and bottom edges).
  int focusWidth = 2;
  // For a row 100 wide starting at 0, the rectangle becomes x 1 and width 97, with its edges drawn
  // at 1 and 98. The pen of 2 adds one pixel on each side, so the outline covers 0 to 99 and stays
  // within the row.
  QMargins focusMargins{1, 1, 2, 2};
};
constexpr ListedRowStyle kRow;

// How strongly the accent tints a row's parts.
constexpr double kAccentSoft = ui::st::states.tint;
constexpr double kAccentSelected = 0.18;
// Shared by the ground of a selected row and the suggestion's label, so a change here shows in
// both.
constexpr double kAccentTag = 0.10;
constexpr double kAccentWave = 0.40;

// Reads the scheme at each call instead of keeping a colour, so a changed accent is picked up by
// the next paint.
QColor accentAt(double opacity) { return ui::withAlpha(ui::Theme::scheme().accent(), opacity); }

// A phone: a rounded outline with a short line near its bottom.
void paintPhone(QPainter& p, const QRectF& box, const QColor& color) {
  // The body is half the box wide and 0.8 of it high, centred. In the 16 pixel box of a device
  // line that is 8 by 12.8; the pen would be 16 / 12 = 1.33 there, so the minimum of 1.5 applies.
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
  // Five bars and the four gaps between them share the width, nine equal parts. Bar i starts at
  // part 2 * i, so the last one covers the ninth part and ends at the box's right edge.
  const double bar = box.width() / 9;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // The count must match the entries of kHeights. Each bar is centred on the box's middle line, so
  // it grows up and down alike.
  for (int i = 0; i < 5; ++i) {
    const double h = box.height() * kHeights[i];
    const QRectF r(box.left() + bar * (2 * i), box.center().y() - h / 2, bar, h);
    p.drawRoundedRect(r, bar / 2, bar / 2);
  }
  p.restore();
}

// Picks colours and an icon by state, paints the circle, then one of three fillings: a ring turned
// by `phase`, the drawn phone, or the icon. Processing, Uploading and Local leave the icon at None
// because their filling does not come from an icon. A new RowAvatar needs a case here, or the
// circle is painted with a colour that was never set.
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
  const QRectF inner = circle - m::uniform(kRow.avatarIconInset);
  // An upload turns the same ring as processing and differs only in its colours; how far it has
  // come is shown by the bar under the title.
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
  const double radius = kRow.barHeight / 2.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(s.surfaceContainerHighest());
  p.drawRoundedRect(rect, radius, radius);
  // The clamp keeps the filled part inside the track when the fraction is below 0 or above 1. For
  // a track of 200, a fraction of 0.254 gives 50.8, rounded to 51.
  const int done = int(std::lround(rect.width() * std::clamp(fraction, 0.0, 1.0)));
  // An upload just begun can round to nothing: 0.001 of 200 is 0.2, so only the track shows.
  if (done > 0) {
    QRect filled(rect.left(), rect.top(), done, rect.height());
    // moveRight() keeps the width and moves the rectangle, so the filled part grows from the right
    // edge.
    if (rightToLeft) filled.moveRight(rect.right());
    p.setBrush(s.accent());
    p.drawRoundedRect(filled, radius, radius);
  }
  p.restore();
}

// The height the text takes when wrapped to `width`. The very tall rectangle leaves the height
// free, and the minimum of 1 keeps the width positive when the view is narrower than its paddings.
int wrappedHeight(const QFont& font, int width, const QString& text) {
  return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
}

QFont titleFont() { return ui::font(ui::TextStyle::BodyLarge, m::semiBold); }
QFont subtitleFont() { return ui::font(ui::TextStyle::BodySmall); }
QFont emptyTitleFont() { return ui::font(ui::TextStyle::TitleLarge, m::extraBold); }

// The height of a painted row. `width` must be the column's width and not the view's, because the
// texts are wrapped to the column when painted; a wider measure would count too few lines. The
// sums follow the steps of listedLayout(), paintFilterEmpty(), paintErrorView() and emptyLayout(),
// and have to change with them.
int rowHeight(const HomeRow& row, int width) {
  const int textWidth = width - 2 * m::pagePadding;
  switch (row.kind()) {
    case HomeRowKind::Meeting:
      // kind() is the index of the variant, so std::get names the alternative at the same place as
      // the enumerator. If the two orders came apart, std::get would throw.
      return kRow.height + (std::get<MeetingRow>(row.data).suggestion ? kRow.suggestionLine : 0);
    case HomeRowKind::LocalMeeting:
      // Without a subtitle the device line takes the subtitle's place and needs no extra height.
      // With one it comes third, from 58 to 78 in a row of 72 + 18 = 90.
      return kRow.height + (std::get<LocalMeetingRow>(row.data).subtitle.isEmpty() ? 0 : kRow.localLine);
    case HomeRowKind::Draft:
    case HomeRowKind::Saving:
    case HomeRowKind::Unfinished: return kRow.height;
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
             wrappedHeight(ui::font(ui::TextStyle::BodySmall), textWidth - kImportHintIndent, empty.importHint);
    }
    case HomeRowKind::SignInCard:
    case HomeRowKind::TipCard:
    // sizeHint() answers for these kinds before it would call this function.
    case HomeRowKind::Chips: return 0;  // the row's widget decides
  }
  // Every enumerator returns above. The switch has no default, so a compiler can point out a kind
  // added later without a height.
  return kRow.height;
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
  // Present only while uploading. A value of 0.0 still counts as an upload and shows an empty bar,
  // so test for presence and not for the number.
  std::optional<double> progress;
  std::optional<QString> suggestion;
  std::optional<QString> deviceLine;  // a local meeting's "only on this device" line
};

// Brings the five listed kinds to one form, so that layout and painting need not know which kind
// they have. Members left out of an initializer keep their defaults: only a meeting can have a
// star, be selected or carry a suggestion, and only a draft can be deletable or have progress. The
// named members must stay in the order of their declaration.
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

// Works out each part as if the text ran left to right and mirrors it within the column at the
// end. The results are final: painting must not mirror them again. The rectangles of the
// suggestion and the delete button are not here, since the view asks the delegate for them too
// when it handles taps.
ListedLayout listedLayout(const QStyleOptionViewItem& option, const QRect& col, const ListedFace& face) {
  // For a right-to-left row, a part 40 wide at 16 in a column 600 wide moves to 544, which leaves
  // the same 16 on the other side.
  const auto visual = [&](const QRect& r) { return QStyle::visualRect(option.direction, col, r); };
  const int top = option.rect.top();
  ListedLayout at;
  at.avatar = visual(
      QRect(col.left() + m::pagePadding, top + (kRow.height - m::avatarSize) / 2, m::avatarSize, m::avatarSize));
  const int textLeft = col.left() + m::pagePadding + m::avatarSize + m::leadingGap;
  // A star and a delete button never meet on one row, so one value is enough. The button reserves
  // just its own size; its overhang of 8 moves it away from the texts and leaves the gap between
  // them.
  const int trailing = face.star ? m::inlineIconSize + kRow.starRoom : face.deletable ? m::iconButtonSize : 0;
  const int textWidth = col.right() - m::pagePadding - trailing - textLeft;
  // Decides only where the title starts. A progress of 0.0 counts as a second line, because the
  // optional is tested for presence.
  const bool twoLines = !face.subtitle.isEmpty() || face.deviceLine || face.progress;
  int y = top + (twoLines ? kRow.titleTop : kRow.titleTopAlone);
  at.title = visual(QRect(textLeft, y, textWidth, kRow.titleLine));
  y += kRow.titleLine;
  // `y` moves on only when there is a subtitle, so the bar or the device line closes up to the
  // title without one.
  if (!face.subtitle.isEmpty()) {
    at.subtitle = visual(QRect(textLeft, y, textWidth, kRow.subtitleLine));
    y += kRow.subtitleLine;
  }
  if (face.progress) at.uploadBar = visual(QRect(textLeft, y + kRow.barGap, textWidth, kRow.barHeight));
  if (face.deviceLine) {
    at.devicePhone =
        visual(QRect(textLeft - kRow.phoneDrop, y + kRow.phoneDrop, kRow.phoneSize, kRow.phoneSize));
    at.deviceText =
        visual(QRect(textLeft + kRow.deviceTextIndent, y, textWidth - kRow.deviceTextIndent, kRow.subtitleLine));
  }
  if (face.star)
    at.star = visual(QRect(col.right() - m::pagePadding - m::inlineIconSize,
                           top + (kRow.height - m::inlineIconSize) / 2, m::inlineIconSize, m::inlineIconSize));
  return at;
}

// The row's ground: tinted while selected, lit under the pointer, outlined while the keyboard is on it.
void paintListedGround(QPainter& p, const QStyleOptionViewItem& option, const ListedFace& face) {
  const ui::Scheme& s = ui::Theme::scheme();
  // Selection wins over the pointer: a selected row does not change when hovered. Both fill the
  // whole row, beyond the column that holds the texts.
  if (face.selected)
    p.fillRect(option.rect, accentAt(kAccentTag));
  else if (option.state & QStyle::State_MouseOver)
    p.fillRect(option.rect, s.surfaceContainerLow());
  if (option.state & QStyle::State_HasFocus) {
    p.setPen(QPen(s.primary(), kRow.focusWidth));
    p.drawRect(option.rect - kRow.focusMargins);
  }
}

// The title and the line under it: the second line, the upload's bar or the device line.
void paintListedTexts(QPainter& p, const QStyleOptionViewItem& option, const ListedFace& face, const ListedLayout& at) {
  const ui::Scheme& s = ui::Theme::scheme();
  // Left becomes right for a right-to-left row, so the texts start at the side where the avatar
  // stands.
  const int flags = int(QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignVCenter));
  p.setFont(titleFont());
  p.setPen(s.onSurface());
  ui::drawText(&p, at.title, flags, face.title, ui::Elide::End);
  p.setFont(subtitleFont());
  if (!face.subtitle.isEmpty()) {
    // Red goes by the avatar: a recording that could not be saved gives its reason in it, while a
    // draft with the Upload avatar keeps the normal colour.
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
  // The painter's hints, brush, pen and font stay changed afterwards. That works because
  // _paintListed() calls this last and paint() restores the painter.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(accentAt(kAccentTag));
  p.drawRoundedRect(label, kRow.suggestionHeight / 2, kRow.suggestionHeight / 2);  // a pill
  p.setFont(ui::font(ui::TextStyle::LabelMedium));
  p.setPen(s.accent());
  ui::drawText(&p, label - m::symmetric(kRow.suggestionInset, 0), Qt::AlignCenter, text, ui::Elide::End);
  ui::paintIcon(p, ui::Icon::Close, close - m::uniform(kRow.closeIconInset), s.onSurfaceVariant());
}

void paintFilterEmpty(QPainter& p, const QRect& col, const FilterEmptyRow& row) {
  p.setFont(ui::font(ui::TextStyle::BodyMedium));
  p.setPen(ui::Theme::scheme().onSurfaceVariant());
  // The top and side paddings are those rowHeight() measured with, so the text wraps into the same
  // lines.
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

// Stacks the parts downwards with the same gaps rowHeight() adds up, measuring each text again to
// find where the next one starts.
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
  // A hint that fits is given its own width, so that it can be centred with its icon; a longer one
  // is held to the column and wraps. The extra pixel keeps a hint that just fits on one line.
  const int hintWidth = std::min(textWidth - kImportHintIndent, QFontMetrics(small).horizontalAdvance(row.importHint) + 1);
  const int hh = wrappedHeight(small, hintWidth, row.importHint);
  // Icon and hint are centred as one block. With the column's centre at 300 and a hint 176 wide,
  // the block is 200 wide and starts at 200, with the text at 224.
  const int rowLeft = col.center().x() - (hintWidth + kImportHintIndent) / 2;
  // Mirroring leaves the centred block in place and swaps its two parts, so the icon comes first
  // in either direction.
  at.hintIcon = visual(QRect(rowLeft, y, m::smallIconSize, m::smallIconSize));
  at.hint = visual(QRect(rowLeft + kImportHintIndent, y, hintWidth, hh));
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

// The view is the delegate's parent and so deletes it. It is also kept to read the viewport's
// width and the widgets placed on rows.
MeetingRowDelegate::MeetingRowDelegate(QListView* view) : QStyledItemDelegate(view), _view(view) {}

// Null for a model of another class, such as a proxy, and for a row out of range; callers must
// check. The pointer leads into the model's own list, so it must not be kept across setRows().
const HomeRow* MeetingRowDelegate::rowOf(const QModelIndex& index) const {
  auto* model = qobject_cast<const MeetingListModel*>(index.model());
  return model ? model->rowAt(index.row()) : nullptr;
}

// The centred strip that holds a row's contents, at most formColumn wide. With a formColumn of
// 600, a rectangle 800 wide from 0 gives a column from 100; a narrower rectangle is used whole.
QRect MeetingRowDelegate::column(const QRect& rect) {
  const int width = std::min(rect.width(), m::formColumn);
  return QRect(rect.left() + (rect.width() - width) / 2, rect.top(), width, rect.height());
}

QSize MeetingRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const HomeRow* row = rowOf(index);
  // Measured from the viewport and not from `option`, so that the texts are wrapped for the width
  // the view has now.
  const int width = column(QRect(0, 0, _view->viewport()->width(), 1)).width();
  if (!row) return {width, 0};
  if (row->kind() == HomeRowKind::SignInCard || row->kind() == HomeRowKind::TipCard ||
      row->kind() == HomeRowKind::Chips) {
    QWidget* w = _view->indexWidget(index);
    // A card row has no height until its widget is placed, so the rows need laying out again after
    // that.
    if (!w) return {width, 0};
    // Cards get the full width of the view, not the column, and one whose height depends on its
    // width is asked for exactly that width.
    const int full = _view->viewport()->width();
    return {full, w->hasHeightForWidth() ? w->heightForWidth(full) : w->sizeHint().height()};
  }
  Q_UNUSED(option);
  return {width, rowHeight(*row, width)};
}

// Where the suggestion's label shows, mirrored for the direction; empty without a suggestion.
// Painting, taps and the keyboard's controls share it, so what is drawn is also what answers.
QRect MeetingRowDelegate::suggestionRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  const MeetingRow* meeting = row.as<MeetingRow>();
  if (!meeting || !meeting->suggestion) return {};
  const QRect col = column(option.rect);
  const QFontMetrics fm(ui::font(ui::TextStyle::LabelMedium));
  const int left = col.left() + m::pagePadding + m::avatarSize + m::leadingGap;
  // A long folder name is cut short here, so that the close button after the label stays inside
  // the column.
  const int width = std::min(fm.horizontalAdvance(*meeting->suggestion) + kRow.suggestionPadding,
                             col.right() - left - m::pagePadding - kRow.suggestionEndRoom);
  const QRect r(left, option.rect.top() + kRow.height - kRow.suggestionRise, width, kRow.suggestionHeight);
  return QStyle::visualRect(option.direction, col, r);
}

QRect MeetingRowDelegate::suggestionCloseRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  const MeetingRow* meeting = row.as<MeetingRow>();
  if (!meeting || !meeting->suggestion) return {};
  const QRect col = column(option.rect);
  // suggestionRect() is already mirrored; mirroring it again gives back the left-to-right place.
  // Only there does adding the gap to the right edge mean "after the label". The result is then
  // mirrored once for the screen.
  const QRect label = QStyle::visualRect(option.direction, col, suggestionRect(option, row));
  const QRect r(label.right() + kRow.closeGap, label.top(), kRow.closeSize, kRow.closeSize);
  return QStyle::visualRect(option.direction, col, r);
}

// Empty for a row that offers no deletion, so a tap test against it fails and tapRow() goes on to
// its other cases.
QRect MeetingRowDelegate::deleteRect(const QStyleOptionViewItem& option, const HomeRow& row) const {
  if (!offersDelete(row)) return {};
  const QRect col = column(option.rect);
  const QRect r(col.right() - m::pagePadding - m::iconButtonSize + kRow.deleteOverhang,
                option.rect.top() + (kRow.height - m::iconButtonSize) / 2, m::iconButtonSize, m::iconButtonSize);
  return QStyle::visualRect(option.direction, col, r);
}

void MeetingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const HomeRow* row = rowOf(index);
  if (!row) return;
  const QRect col = column(option.rect);
  // The painter is shared by the rows of the view, and the painting functions leave pens and fonts
  // changed; the restore below keeps them from reaching the next row.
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
    // Nothing to paint: the widget placed on the row draws itself.
    case HomeRowKind::Chips: break;
  }
  p->restore();
}

void MeetingRowDelegate::_paintListed(QPainter& p, const QStyleOptionViewItem& option, const HomeRow& row) const {
  const std::optional<ListedFace> face = listedFace(row);
  if (!face) return;
  const ui::Scheme& s = ui::Theme::scheme();
  const ListedLayout at = listedLayout(option, column(option.rect), *face);
  // The ground comes first, since its fill would cover anything painted before it.
  paintListedGround(p, option, *face);
  // The view hands the address of spinPhase to its spin animation, so each paint takes the ring's
  // angle as it stands at that moment.
  paintAvatar(p, at.avatar, face->avatar, spinPhase);
  paintListedTexts(p, option, *face, at);
  if (face->star) ui::paintIcon(p, ui::Icon::StarFilled, at.star, s.accent());
  if (face->deletable) {
    // Only the icon is drawn, centred in the button, but the whole button rectangle answers a tap.
    const QRectF button(deleteRect(option, row));
    const double inset = (m::iconButtonSize - m::actionIconSize) / 2.0;
    ui::paintIcon(p, ui::Icon::Delete, button.adjusted(inset, inset, -inset, -inset), s.onSurfaceVariant());
  }
  if (face->suggestion)
    paintSuggestion(p, suggestionRect(option, row), suggestionCloseRect(option, row), *face->suggestion);
}

