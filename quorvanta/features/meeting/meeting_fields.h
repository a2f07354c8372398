#pragma once
// Small pieces the meeting's editor, sheets and local view share: a multi-line field that grows
// with its text, word capitals while typing, a section header, and a scrolling centred column.

#include <QString>

class QPlainTextEdit;
class QWidget;
namespace ui {
class TextField;
}

// A plain-text field of at least two lines that grows with its text; `hint` shows while empty.
QPlainTextEdit* multiLineField(const QString& hint);
// A section header: the text in upper case, small and extra-bold.
QWidget* sectionHeader(const QString& text);
// Starts each word the user types in `field` with a capital letter, as names are written.
void capitaliseWords(ui::TextField* field);
