#include "ui/wrapping_label.h"

#include <QEvent>
#include <QTextDocument>
#include <QTextOption>

#include "ui/text_direction.h"

namespace ui {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // Selectable, so that QLabel lays the text out in a text document, whose wrap mode can be set.
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void WrappingLabel::_breakAnywhere() const {
  // Polishing styles the label, and a new style has QLabel lay its text out anew.
  ensurePolished();
  auto* document = findChild<QTextDocument*>();
  if (!document || !wordWrap()) return;
  const LaidOut now{text(), alignment(), size()};
  if (!_stale && now == _laidOut) return;
  _laidOut = now;
  _stale = false;
  // A height for a width has QLabel lay a changed text out, which it does wrapping at words.
  (void)QLabel::heightForWidth(width());
  QTextOption option = document->defaultTextOption();
  if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere) return;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document->setDefaultTextOption(option);
}

QSize WrappingLabel::sizeHint() const {
  _breakAnywhere();
  return QLabel::sizeHint();
}

QSize WrappingLabel::minimumSizeHint() const {
  _breakAnywhere();
  return QLabel::minimumSizeHint();
}

int WrappingLabel::heightForWidth(int width) const {
  _breakAnywhere();
  return QLabel::heightForWidth(width);
}

bool WrappingLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::LayoutDirectionChange: _stale = true; break;
    default: break;
  }
  return handled;
}

void WrappingLabel::paintEvent(QPaintEvent* event) {
  _breakAnywhere();
  QLabel::paintEvent(event);
}

QLabel* wrappingLabel(const QString& text, TextStyle style) {
  auto* label = new WrappingLabel;
  label->setText(text);
  setTextStyle(label, style);
  followTextDirection(label);
  return label;
}

}  // namespace ui
