/*
 * Builds a quoting card and a question row, and draws text limited to a number of lines.
 * ClampedText keeps no layout: lines() breaks the text anew for a width, and both heightForWidth()
 * and paintEvent() use it, so the measured height and the drawn lines agree. quoteCard() puts such
 * a text into a clickable card. The widgets are made without a parent, so the caller has to place
 * them.
 */
#include "features/meeting/quote_card.h"

#include <QLineEdit>

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

ClampedText::ClampedText(const QString& text, int maxLines, ui::TextStyle style, bool italic, int weight,
                         QWidget* parent)
    : QWidget(parent), _text(text), _maxLines(maxLines), _style(style), _italic(italic), _weight(weight) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The whole text is the accessible name, so the part cut on screen can still be read out.
  setAccessibleName(text);
}

QFont ClampedText::textFont() const {
  QFont f = ui::font(_style, _weight);
  f.setItalic(_italic);
  return f;
}

QStringList ClampedText::lines(int width) const {
  QStringList out;
  if (width <= 0) return out;
  const QFontMetrics metrics(textFont());
  QTextLayout layout(_text, textFont());
  layout.setTextOption(ui::textOption(_text, layoutDirection()));
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before textLength() is read, as it decides where the line ends.
    line.setLineWidth(width);
    // With _maxLines 3 this holds once two lines are out, and the third takes everything left.
    // _maxLines must be at least 1; with 0 nothing would be cut.
    if (out.size() == _maxLines - 1) {
      // The last line takes the rest, cut at the width.
      const QString rest = _text.mid(line.textStart()).simplified();
      out << metrics.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    out << _text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

int ClampedText::heightForWidth(int width) const {
  // One line's height is kept even when lines() is empty, as for a width of 0.
  return qMax(1, int(lines(width).size())) * QFontMetrics(textFont()).lineSpacing();
}

QSize ClampedText::sizeHint() const { return {240, heightForWidth(240)}; }

QSize ClampedText::minimumSizeHint() const { return {48, QFontMetrics(textFont()).lineSpacing()}; }

void ClampedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(textFont());
  p.setPen(palette().color(foregroundRole()));
  const int step = QFontMetrics(textFont()).lineSpacing();
  const Qt::Alignment start = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter;
  int y = 0;
  for (const QString& line : lines(width())) {
    // The direction comes from the whole text, so a single line with other script does not turn
    // around.
    ui::drawText(&p, QRect(0, y, width(), step), int(start), line, ui::Elide::None,
                 ui::textDirection(_text, layoutDirection()));
    y += step;
  }
}

QString curlyQuoted(const QString& text) { return QStringLiteral("\u201C") + text + QStringLiteral("\u201D"); }

ui::Card* quoteCard(const QString& text) {
  auto* card = new ui::Card(ui::Card::Variant::Filled);
  card->setClickable(true);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(m::noMargins);
  row->setSpacing(m::rowGap);
  row->addWidget(new ClampedText(curlyQuoted(text), 3, ui::TextStyle::BodyMedium), 1);
  auto* arrow = new QLabel;
  arrow->setPixmap(ui::icon(ui::Icon::ArrowForward, ui::Theme::scheme().accent()).pixmap(20, 20));
  row->addWidget(arrow, 0, Qt::AlignTop);
  card->contentLayout()->addLayout(row);
  card->setAccessibleName(curlyQuoted(text));
  return card;
}

QuestionRow questionRow(const QString& hint, const QString& name, const QString& sendText) {
  // Button and ring both go into the row; showing one at a time is up to the caller. The widgets
  // get their parent when the caller installs the layout.
  QuestionRow row{new QHBoxLayout, new ui::TextField, new ui::IconButton(ui::Icon::ArrowForward, sendText),
                  new ui::ProgressRing};
  row.layout->setSpacing(m::itemGap);
  row.field->setPlaceholder(hint);
  row.field->setAccessibleName(name);
  row.field->lineEdit()->setAccessibleName(name);  // the edit is what assistive technology reaches
  row.layout->addWidget(row.field, 1);
  row.send->setAccessibleName(sendText);
  row.send->setIconColor(ui::Theme::scheme().accent());
  row.layout->addWidget(row.send);
  row.ring->setDiameter(24);
  row.layout->addWidget(row.ring);
  return row;
}
