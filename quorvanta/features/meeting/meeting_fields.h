#pragma once
// Small pieces the meeting's editor, sheets and local view share: a multi-line field that grows
// with its text, word capitals while typing, a section header, a scrolling centred column, and
// the title a meeting is shown and shared under.

#include <QString>

#include <optional>

class AppLocalizations;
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
// The title a meeting's screen shows, and its files, subjects and messages use: its own, or the
// catalogue's "Meeting" when it has none or only blanks.
QString shownMeetingTitle(const std::optional<QString>& title, const AppLocalizations& texts);
