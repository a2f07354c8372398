#pragma once
// Pieces of the ask sheet and the ask screen: text cut after a number of lines, and the card that
// quotes a transcript segment.

#include <QString>
#include <QWidget>

#include "ui/theme.h"

class QHBoxLayout;

namespace ui {
class Card;
class IconButton;
class ProgressRing;
class TextField;
}  // namespace ui

// Plain text wrapped over at most `maxLines` lines, the last one cut with an ellipsis.
class ClampedText : public QWidget {
  Q_OBJECT
 public:
  ClampedText(const QString& text, int maxLines, ui::TextStyle style, bool italic = false, int weight = 0,
              QWidget* parent = nullptr);
  QString text() const { return _text; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont textFont() const;
  QStringList lines(int width) const;
  const QString _text;
  const int _maxLines;
  const ui::TextStyle _style;
  const bool _italic;
  const int _weight;
};

// The text between curly quotation marks.
QString curlyQuoted(const QString& text);

// A flat card quoting `text` (three lines at most) with an outward arrow in the accent colour;
// it can be tapped.
ui::Card* quoteCard(const QString& text);

// The question field with its send button in the accent colour and the ring that replaces the
// button while a question is with the service.
struct QuestionRow {
  QHBoxLayout* layout;
  ui::TextField* field;
  ui::IconButton* send;
  ui::ProgressRing* ring;
};
QuestionRow questionRow(const QString& hint, const QString& name, const QString& sendText);
