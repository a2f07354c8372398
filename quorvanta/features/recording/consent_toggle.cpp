#include "features/recording/consent_toggle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/icons.h"
#include "ui/metrics.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {}

ConsentToggle::ConsentToggle(QWidget* parent)
    : QAbstractButton(parent), _icon(new QLabel), _text(ui::label(QString(), ui::TextStyle::LabelLarge)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(m::symmetric(m::cardPaddingCompact, m::itemGap));
  row->setSpacing(m::itemGap);
  _text->setWordWrap(true);
  _text->setAttribute(Qt::WA_TransparentForMouseEvents);
  _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The text takes the room it needs first (up to its one-line width); what is left centres it.
  row->addStretch(1);
  row->addWidget(_icon, 0, Qt::AlignVCenter);
  row->addWidget(_text, 100);
  row->addStretch(1);
}

void ConsentToggle::set(bool noted, const QString& text) {
  if (_text->text() != text) {
    _text->setText(text);
    // As wide as the text on one line, narrower (wrapping) only when the page is narrower.
    _text->setMaximumWidth(_text->fontMetrics().horizontalAdvance(text) + 2);
    setAccessibleName(text);
  }
  if (_noted == noted) return;
  _noted = noted;
  ui::setTextColor(_text, noted ? ui::ColorRole::Accent : ui::ColorRole::Outline);
  _paintIcon();
}

void ConsentToggle::_paintIcon() {
  if (!_noted) return;
  const QColor color = *_noted ? ui::Theme::scheme().accent() : ui::Theme::scheme().outline();
  _icon->setPixmap(ui::icon(*_noted ? ui::Icon::CheckCircle : ui::Icon::Circle, color, m::smallIconSize)
                       .pixmap(m::smallIconSize, m::smallIconSize));
}

void ConsentToggle::changeEvent(QEvent* event) {
  // The theme changed (light/dark): the icon is a pixmap and follows by hand.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) _paintIcon();
  QAbstractButton::changeEvent(event);
}

QSize ConsentToggle::sizeHint() const { return layout()->totalSizeHint(); }
QSize ConsentToggle::minimumSizeHint() const { return layout()->totalMinimumSize(); }
bool ConsentToggle::hasHeightForWidth() const { return layout()->hasHeightForWidth(); }
int ConsentToggle::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }
