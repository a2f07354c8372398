#pragma once
// The minutes' notes (`Minutes::notes`) grouped by theme, cleaned of whatever loose shapes the
// service sends: every theme has a name and at least one point, every point and detail line has
// text.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct NotePoint {
  QString text;         // trimmed, never empty
  QStringList details;  // trimmed, never empty each; may be none
};

struct NoteTheme {
  QString theme;            // trimmed, never empty
  QList<NotePoint> points;  // never empty
};

// The themes of a `notes` value in input order; anything but a list gives none. A theme is a map
// with "theme" (text) and "points" (list); a point is a text, or a map with "text" and an optional
// "detail" list of texts.
QList<NoteTheme> parseNotes(const QJsonValue& raw);

}  // namespace qv
