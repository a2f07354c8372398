#pragma once
// Text of the service or the user laid out by its own direction, whatever the window's.
//
// A paragraph reads in the direction of its first strong character (an English title in an
// Arabic window reads left to right with its full stop at its right end; an Hebrew name in an
// English window reads right to left); where it starts stays the window's start side, so rows and
// fields line up. Elision cuts at the end of the text's own reading direction.
//
// Usage:
//   ui::followTextDirection(_title);   // a QLabel, QLineEdit, QTextEdit or QPlainTextEdit
//   // in a painted row (flags as for QPainter::drawText, resolved against the painter's direction):
//   ui::drawText(p, rect, Qt::AlignLeft | Qt::AlignVCenter, row.title, ui::Elide::End);
//   // lines broken with QTextLayout: lay each out by the direction of the whole text
//   layout.setTextOption(ui::textOption(text, p->layoutDirection()));
//   ui::drawText(p, lineRect, align, line, ui::Elide::None, ui::textDirection(text, option.direction));

#include <QString>
#include <QTextOption>

class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QRect;
class QTextEdit;

namespace ui {

// The direction of the text's first strong character (isolated runs are skipped); `fallback`
// when it has none (digits, punctuation, an empty text).
Qt::LayoutDirection textDirection(const QString& text, Qt::LayoutDirection fallback = Qt::LeftToRight);

// An option for QTextLayout that lays the text out by its own direction (the window's when the
// text has no strong character outside its isolates).
QTextOption textOption(const QString& text, Qt::LayoutDirection window, Qt::Alignment alignment = Qt::AlignLeading);

// Flags for QPainter::drawText: the horizontal alignment resolved against `window` (so it stays
// where the row puts it) and the paragraph direction forced to the text's own.
int textFlags(const QString& text, Qt::LayoutDirection window, int flags,
              Qt::LayoutDirection own = Qt::LayoutDirectionAuto);

enum class Elide { None, End };

// Draws text in a painted row by its own direction (the window's when it has no strong character
// of its own; `own` when given: a line of a longer text), with the alignment of `flags` as the
// painter's direction reads it. Elide::End shortens a text wider than the rectangle at the end of
// its own reading direction, with the painter's font.
void drawText(QPainter* painter, const QRect& rect, int flags, const QString& text, Elide elide = Elide::None,
              Qt::LayoutDirection own = Qt::LayoutDirectionAuto);

// Labels and fields: each text shown or typed is laid out by its own direction, aligned at the
// window's start side (a centred or end-aligned widget keeps that alignment), also after the
// window's direction changes. An alignment set later is taken up at the next change.
void followTextDirection(QLabel* label);
void followTextDirection(QLineEdit* edit);
void followTextDirection(QTextEdit* edit);
void followTextDirection(QPlainTextEdit* edit);

}  // namespace ui
