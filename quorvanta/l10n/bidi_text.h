#pragma once
// Values of either writing direction inside composed texts.
//
// A value inserted into a sentence or a meta line (a meeting title, a person's name, a date) is
// wrapped in a first-strong isolate, U+2068 … U+2069: the value is laid out by its own first
// strong character and never reorders the words around it, so an Arabic title inside an English
// sentence, or an English one inside an Arabic sentence, reads as written. The marks take no room
// when drawn. File names never get them: build those from the bare values.
//
// Usage:
//   l10n->deleteMeetingNamed(isolate(title));
//   joinIsolated({title, date, duration}, u" · ");

#include <QString>
#include <QStringList>
#include <QStringView>

inline constexpr QChar kFirstStrongIsolate{0x2068};
inline constexpr QChar kPopDirectionalIsolate{0x2069};

// The value between a first-strong isolate and its closing mark; an empty value stays empty.
inline QString isolate(QStringView value) {
  if (value.isEmpty()) return {};
  QString out;
  out.reserve(value.size() + 2);
  out.append(kFirstStrongIsolate).append(value).append(kPopDirectionalIsolate);
  return out;
}
inline QString isolate(const QString& value) { return isolate(QStringView(value)); }

// The non-empty parts, each isolated, joined by the separator.
inline QString joinIsolated(const QStringList& parts, QStringView separator) {
  QString out;
  for (const QString& part : parts) {
    if (part.isEmpty()) continue;
    if (!out.isEmpty()) out.append(separator);
    out.append(isolate(part));
  }
  return out;
}
