#pragma once
// Values of either writing direction inside composed texts.
//
// A value inserted into a sentence or a meta line (a meeting title, a person's name, a date) is
// wrapped in a first-strong isolate, U+2068 … U+2069: the value is laid out by its own first
// strong character and never reorders the words around it, so an Arabic title inside an English
// sentence, or an English one inside an Arabic sentence, reads as written. The marks take no room
// when drawn. File names never get them: build those from the bare values.
//
// Text that leaves the app (the clipboard, an e-mail, another program's share dialog) goes through
// outgoingText at the point where it leaves: plain-text readers show isolates as boxes or not at
// all, so there the marks become what such readers know, and only where they are needed.
//
// Usage:
//   l10n->deleteMeetingNamed(isolate(title));
//   joinIsolated({title, date, duration}, u" · ");
//   Share::instance().copyText(outgoingText(text));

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

// The composed text as a label or a text edit shows it: a line whose first strong character lies in
// an isolated part, while the words around the parts run one way, starts with the mark of that way
// (LRM or RLM). A text document takes a paragraph's direction from its first strong character
// without skipping isolates; with the mark it lays "<owner> · due Thursday" out as the sentence
// runs, whatever the owner's script. The mark takes no room; other lines are returned as they are.
QString inSentenceDirection(QStringView text);

// The composed text as it leaves the app. Each line is taken alone, and each isolated part in it:
// a part that runs the way of the sentence around it (the words of the line outside its parts; for
// a line of parts alone, its first part), or that has no direction of its own, is written plain;
// a part that runs the other way is embedded in its own direction (LRE or RLE … PDF) and followed
// by the sentence's mark (LRM or RLM) unless it ends the line. A line whose first strong character
// then lies in such a part starts with the sentence's mark too, so that a reader still lays it out
// in the sentence's direction. A text without isolates is returned as it is.
QString outgoingText(QStringView text);
