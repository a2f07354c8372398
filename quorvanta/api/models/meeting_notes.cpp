/*
 * Filters free-form notes into themes with points, working from the outside in. parseNotes walks
 * the themes, point judges each entry and strings cleans its detail lines. Whatever fails at one
 * level is dropped there without affecting its neighbours, and the input order is kept.
 */
#include "api/models/meeting_notes.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace qv {

namespace {

// A text trimmed; any other kind of value gives the empty text.
QString str(const QJsonValue& value) { return value.isString() ? value.toString().trimmed() : QString(); }

// The non-empty trimmed texts of a list, in order; anything but a list gives none.
QStringList strings(const QJsonValue& value) {
  QStringList result;
  for (const QJsonValue& element : value.toArray()) {
    const QString text = str(element);
    if (!text.isEmpty()) result << text;
  }
  return result;
}

std::optional<NotePoint> point(const QJsonValue& value) {
  if (value.isString()) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return NotePoint{text, {}};
  }
  if (value.isObject()) {
    const QJsonObject map = value.toObject();
    const QString text = str(map.value(QStringLiteral("text")));
    if (text.isEmpty()) return std::nullopt;
    // Details never decide whether a point survives: {"text": " Price ", "detail": ["", " 10% "]}
    // gives "Price" with the one detail "10%".
    return NotePoint{text, strings(map.value(QStringLiteral("detail")))};
  }
  return std::nullopt;
}

}  // namespace

QList<NoteTheme> parseNotes(const QJsonValue& raw) {
  QList<NoteTheme> themes;
  for (const QJsonValue& element : raw.toArray()) {
    if (!element.isObject()) continue;
    const QJsonObject map = element.toObject();
    const QString theme = str(map.value(QStringLiteral("theme")));
    if (theme.isEmpty()) continue;
    QList<NotePoint> points;
    for (const QJsonValue& value : map.value(QStringLiteral("points")).toArray()) {
      if (auto p = point(value)) points << std::move(*p);
    }
    // Checked after the filtering, so a named theme whose points were all blank is left out too.
    if (!points.isEmpty()) themes << NoteTheme{theme, points};
  }
  return themes;
}

}  // namespace qv
