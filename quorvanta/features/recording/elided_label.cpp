/*
 * Breaks a plain text into at most a set number of lines for the width at hand and gives QLabel
 * the finished lines. The whole text stays in _full and each layout starts from it, so a cut is
 * undone when the label gets wider. New text, a resize and a font or style change lead to _apply,
 * which shows what _fit returns; heightForWidth runs the same _fit, but only to count the lines.
 */
#include "features/recording/elided_label.h"

#include <QEvent>
#include <QTextLayout>

#include "ui/text_direction.h"
#include "ui/theme.h"

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent) : QLabel(parent), _maxLines(std::max(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // QLabel's own width hint follows the lines last shown, already cut; ignoring it keeps an
  // earlier cut from deciding the next width.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ui::followTextDirection(this);
}

void ElidedLabel::setFullText(const QString& text) {
  if (text == _full) return;
  _full = text;
  ui::setPlainToolTip(this, text);
  setAccessibleName(text);
  _apply();
  updateGeometry();
}

QString ElidedLabel::_fit(int width, int* lines) const {
  const QFontMetrics metrics(font());
  QStringList shown;
  if (width > 0 && !_full.isEmpty()) {
    QTextLayout layout(_full, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // With two lines allowed, the second one meets this test (1 == 2 - 1) and takes all the text
      // from its start; with one line allowed the first does.
      if (shown.size() == _maxLines - 1) {
        // The last line allowed takes the rest of the text, cut to fit.
        shown << metrics.elidedText(_full.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        break;
      }
      shown << _full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  // Empty text or no width gives no lines but counts as one, so the label keeps the height of a
  // line.
  if (lines) *lines = std::max<int>(1, shown.size());
  return shown.join(QLatin1Char('\n'));
}

void ElidedLabel::_apply() {
  const int width = contentsRect().width();
  // Without a width yet, the text's own one-line width stands in, so that the label is not left
  // blank.
  QLabel::setText(_fit(width > 0 ? width : fontMetrics().horizontalAdvance(_full)));
}

QSize ElidedLabel::minimumSizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, fontMetrics().height());
}

int ElidedLabel::heightForWidth(int width) const {
  int lines = 1;
  _fit(width - contentsMargins().left() - contentsMargins().right(), &lines);
  return lines * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  _apply();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _apply();
}
