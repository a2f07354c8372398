/*
 * Builds two cards for the home list: a tip in a colour derived from its id, and an invitation to
 * sign in. Each is a row widget around one coloured card from placeCard, and each reports through
 * the functions given to its constructor, leaving the next step to them. The tip card also watches
 * its card's mouse events, so that a sideways swipe asks for the next tip while a shorter movement
 * stays a tap.
 */
#include "features/home/home_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>

#include "features/home/meeting_list_view.h"
#include "l10n/l10n.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/text_direction.h"

namespace m = ui::metrics;

namespace {

constexpr int kCardTrailing = 6;  // a home card's end, where its close button sits
// A home card from the list's sides, and from the cards above and below.
constexpr int kHomeCardMarginX = 16;
constexpr int kHomeCardMarginY = 6;

// tipColor picks by hash modulo the size, so adding, removing or reordering entries gives existing
// tips other colours.
constexpr std::array<QRgb, 5> kTipColors = {0xFF7E9BFF, 0xFF63C7A6, 0xFFE8A87C, 0xFFB78BE0, 0xFFE59BB4};
constexpr double kTipBackground = ui::st::states.tint;
constexpr double kSignInBackground = 0.08;
constexpr double kTipLineHeight = 1.3;

// A plain-text label of at most `maxLines` wrapped lines, the last one cut with an ellipsis.
class ClampedLabel : public QWidget {
 public:
  ClampedLabel(QString text, int maxLines, QWidget* parent = nullptr)
      : QWidget(parent), _text(std::move(text)), _maxLines(maxLines) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(_text);
  }
  bool hasHeightForWidth() const override { return true; }
  // Measuring and painting share lines() and lineHeight(), so the height fits what is drawn. A
  // font height of 15 gives int(15 * 1.3) = 19 a line, 38 for two.
  int heightForWidth(int width) const override { return int(lines(width).size()) * lineHeight(); }
  QSize sizeHint() const override { return {200, heightForWidth(200)}; }
  QSize minimumSizeHint() const override { return {40, lineHeight()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    int y = 0;
    // visualAlignment turns the left side into the right in right-to-left layouts. The text
    // direction below comes from the whole text, so a wrapped line that opens with a word of
    // another script does not flip on its own.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter);
    for (const QString& line : lines(width())) {
      ui::drawText(&p, QRect(0, y, width(), lineHeight()), int(align), line, ui::Elide::None,
                   ui::textDirection(_text, layoutDirection()));
      y += lineHeight();
    }
  }

 private:
  int lineHeight() const { return int(QFontMetricsF(font()).height() * kTipLineHeight); }
  // Wraps the text at `width`. The last allowed line takes all the text that is left, with line
  // breaks folded into spaces, and cuts it to fit: at two lines, a text that wraps into four
  // yields its first line and then lines two to four joined and elided. A text that fits is left
  // uncut.
  QStringList lines(int width) const {
    QStringList out;
    QTextLayout layout(_text, font());
    layout.setTextOption(ui::textOption(_text, layoutDirection()));
    layout.beginLayout();
    while (true) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      // The width has to be set before textLength() is read, since setting it is what breaks the
      // line.
      line.setLineWidth(std::max(1, width));
      if (out.size() == _maxLines - 1) {
        out << QFontMetrics(font()).elidedText(_text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        break;
      }
      out << _text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
  }
  QString _text;
  int _maxLines;
};

// The card inside its row: centred in the list's column, with the row's margins.
ui::Card* placeCard(QWidget* row) {
  auto* outer = new QHBoxLayout(row);
  outer->setContentsMargins(m::symmetric(kHomeCardMarginX, kHomeCardMarginY));
  auto* card = new ui::Card(ui::Card::Variant::Filled);
  // The card's widest size plus the row's two side margins of 16 makes exactly the column; in a
  // wider row the layout centres the card.
  card->setMaximumWidth(m::formColumn - 2 * kHomeCardMarginX);
  outer->addWidget(card);
  return card;
}

// An icon as a label; directional icons turn round in right-to-left layouts.
QLabel* iconLabel(ui::Icon icon, const QColor& color, int size, Qt::LayoutDirection direction) {
  // Twice the pixels at a ratio of 2 keeps the icon sharp on dense screens while painting stays in
  // logical units: size 18 gives 36 x 36 pixels.
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  ui::paintIcon(painter, icon, QRectF(0, 0, size, size), color, direction == Qt::RightToLeft);
  painter.end();
  auto* label = new QLabel;
  label->setPixmap(pixmap);
  label->setFixedSize(size, size);
  return label;
}

}  // namespace

// The 32-bit FNV-1a hash of the UTF-8 bytes, wrapping on overflow. Unlike a seeded hash it gives
// the same value in every run, so a tip keeps its colour. The cast to quint8 matters where char is
// signed: byte 0xC3 would otherwise widen to 0xFFFFFFC3 and change the result.
quint32 stableHash(const QString& text) {
  quint32 hash = 2166136261u;
  for (const char byte : text.toUtf8()) {
    hash ^= quint8(byte);
    hash *= 16777619u;
  }
  return hash;
}

// The id "a" hashes to 3826002220, which leaves 0 modulo 5 and so takes the first colour.
QColor tipColor(const QString& tipId) { return QColor::fromRgba(kTipColors[stableHash(tipId) % kTipColors.size()]); }

TipCard::TipCard(const qv::HomeTip& tip, std::function<void()> onOpen, std::function<void()> onNext, QWidget* parent)
    : QWidget(parent), _onNext(std::move(onNext)) {
  auto t = l10n(this);
  const QColor color = tipColor(tip.id);
  const QString& text = tip.text;
  setAccessibleName(text);
  _card = placeCard(this);
  _card->setColor(ui::withAlpha(color, kTipBackground));
  _card->setAccessibleName(text);
  _card->contentLayout()->setContentsMargins(
      m::forDirection({m::cardPaddingTall, m::cardPaddingV, kCardTrailing, m::cardPaddingV}, layoutDirection()));
  auto* row = new QHBoxLayout;
  row->setSpacing(m::textGap);
  row->addWidget(iconLabel(ui::Icon::Info, color, 18, layoutDirection()), 0, Qt::AlignVCenter);
  auto* label = new ClampedLabel(text, 2);
  label->setFont(ui::font(ui::TextStyle::BodySmall));
  row->addWidget(label, 1);
  // Without an `onOpen` function the card has no chevron and is not clickable. `onNext` has no
  // such test: the close button and the swipe both call it, so it must be set.
  if (onOpen) {
    row->addWidget(iconLabel(ui::Icon::ChevronRight, ui::Theme::scheme().onSurfaceVariant(), 18, layoutDirection()), 0,
                   Qt::AlignVCenter);
    _card->setClickable(true);
    ui::setAccessibleRole(_card, QAccessible::Button);  // the row is the list's item; the card opens the tip
    connect(_card, &ui::Card::clicked, this, std::move(onOpen));
  }
  _close = new ui::IconButton(ui::Icon::Close, t->nextTip());
  _close->setDiameter(32);
  connect(_close, &ui::IconButton::clicked, this, [this] { _onNext(); });
  row->addWidget(_close, 0, Qt::AlignVCenter);
  _card->contentLayout()->addLayout(row);
  _card->installEventFilter(this);
}

// The press is noted and passed on; a release at least kSwipeDistance away, to either side, calls
// _onNext and is kept from the card. _pressed stops a release without a press from being measured
// against an old position.
bool TipCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _card) {
    if (event->type() == QEvent::MouseButtonPress) {
      _pressed = true;
      _pressX = static_cast<QMouseEvent*>(event)->position().x();
    } else if (event->type() == QEvent::MouseButtonRelease && _pressed) {
      _pressed = false;
      if (std::abs(static_cast<QMouseEvent*>(event)->position().x() - _pressX) >= kSwipeDistance) {
        _onNext();
        return true;  // a swipe is not a tap
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Both functions go straight into their connections, so the card keeps no copy of its own and
// stays in place until the owner reacts to a dismissal.
SignInCard::SignInCard(std::function<void()> onOpen, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent) {
  auto t = l10n(this);
  const ui::Scheme& s = ui::Theme::scheme();
  setAccessibleName(t->keepMeetingsSafeTitle());
  setAccessibleDescription(t->keepMeetingsSafeBody());
  _card = placeCard(this);
  _card->setColor(ui::withAlpha(s.accent(), kSignInBackground));
  _card->setClickable(true);
  ui::setAccessibleRole(_card, QAccessible::Button);  // the row is the list's item; the card opens sign-in
  _card->setAccessibleName(t->keepMeetingsSafeTitle());
  _card->contentLayout()->setContentsMargins(m::forDirection(
      {m::cardPaddingTall, m::cardPaddingCompact, kCardTrailing, m::cardPaddingCompact}, layoutDirection()));
  connect(_card, &ui::Card::clicked, this, std::move(onOpen));
  auto* row = new QHBoxLayout;
  row->setSpacing(m::rowGap);
  row->addWidget(iconLabel(ui::Icon::CheckCircle, s.accent(), 24, layoutDirection()), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  auto* title = ui::label(t->keepMeetingsSafeTitle(), ui::TextStyle::TitleSmall);
  ui::setTextStyle(title, ui::TextStyle::TitleSmall, m::bold);
  auto* body = ui::label(t->keepMeetingsSafeBody(), ui::TextStyle::BodySmall);
  body->setWordWrap(true);
  ui::setTextColor(body, ui::ColorRole::OnSurfaceVariant);
  texts->addWidget(title);
  texts->addWidget(body);
  row->addLayout(texts, 1);
  _close = new ui::IconButton(ui::Icon::Close, t->dismiss());
  _close->setDiameter(36);
  connect(_close, &ui::IconButton::clicked, this, std::move(onDismiss));
  // The body can wrap to several lines; the close button stays at the top while the icon is
  // centred against them.
  row->addWidget(_close, 0, Qt::AlignTop);
  _card->contentLayout()->addLayout(row);
}
