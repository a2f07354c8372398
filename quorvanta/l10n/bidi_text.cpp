// Composed texts as they leave the app. Usage: see bidi_text.h.

#include "l10n/bidi_text.h"

#include <QList>

namespace {

constexpr QChar kLeftToRightIsolate{0x2066};
constexpr QChar kRightToLeftIsolate{0x2067};
constexpr QChar kLeftToRightEmbedding{0x202A};
constexpr QChar kRightToLeftEmbedding{0x202B};
constexpr QChar kPopDirectionalFormatting{0x202C};
constexpr QChar kLeftToRightMark{0x200E};
constexpr QChar kRightToLeftMark{0x200F};

enum class Direction { None, LeftToRight, RightToLeft };

bool opensIsolate(char32_t c) {
  return c == kFirstStrongIsolate.unicode() || c == kLeftToRightIsolate.unicode() || c == kRightToLeftIsolate.unicode();
}

// Whether the first strong character is looked for inside isolates too, or only outside them.
enum class Isolates { Skipped, Read };

// The direction of the first strong character (outside nested isolates unless `isolates` reads
// them); None when there is none.
Direction firstStrong(QStringView text, Isolates isolates = Isolates::Skipped) {
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (isolates == Isolates::Skipped && opensIsolate(c)) {
      ++depth;
    } else if (isolates == Isolates::Skipped && c == kPopDirectionalIsolate.unicode()) {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      switch (QChar::direction(c)) {
        case QChar::DirL: return Direction::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Direction::RightToLeft;
        default: break;
      }
    }
  }
  return Direction::None;
}

// A run of a line: the sentence's own words, or the content of an isolated part without its marks.
struct Piece {
  QStringView text;
  bool part = false;
  QChar opener;  // the part's isolate initiator
};

// The line's runs. An isolate left open runs to the end of the line; a closing mark without an
// opening one is kept as written.
QList<Piece> piecesOf(QStringView line) {
  QList<Piece> pieces;
  qsizetype start = 0, partStart = 0;
  int depth = 0;
  QChar opener;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (opensIsolate(c.unicode())) {
      if (depth++ == 0) {
        if (i > start) pieces.append({line.mid(start, i - start), false, QChar()});
        partStart = i + 1;
        opener = c;
      }
    } else if (c == kPopDirectionalIsolate && depth > 0 && --depth == 0) {
      pieces.append({line.mid(partStart, i - partStart), true, opener});
      start = i + 1;
    }
  }
  if (depth > 0)
    pieces.append({line.mid(partStart), true, opener});
  else if (start < line.size())
    pieces.append({line.mid(start), false, QChar()});
  return pieces;
}

Direction partDirection(const Piece& part) {
  if (part.opener == kLeftToRightIsolate) return Direction::LeftToRight;
  if (part.opener == kRightToLeftIsolate) return Direction::RightToLeft;
  return firstStrong(part.text);
}

// One line (no paragraph separator inside); `sentence` None: the line's own.
QString outgoingLine(QStringView line, Direction sentence) {
  const QList<Piece> pieces = piecesOf(line);
  if (sentence == Direction::None)
    for (const Piece& piece : pieces)
      if (!piece.part && (sentence = firstStrong(piece.text)) != Direction::None) break;
  if (sentence == Direction::None)
    for (const Piece& piece : pieces)
      if (piece.part && (sentence = partDirection(piece)) != Direction::None) break;
  QString out;
  out.reserve(line.size() + 2);
  const QChar sentenceMark = sentence == Direction::LeftToRight ? kLeftToRightMark : kRightToLeftMark;
  bool embedded = false;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (!piece.part) {
      out.append(piece.text);
      continue;
    }
    const Direction own = partDirection(piece);
    const QString inner = outgoingLine(piece.text, own);
    if (own == Direction::None || own == sentence) {
      out.append(inner);
      continue;
    }
    out.append(own == Direction::LeftToRight ? kLeftToRightEmbedding : kRightToLeftEmbedding)
        .append(inner)
        .append(kPopDirectionalFormatting);
    // Unlike an isolate, an embedding leaves its direction on the digits and punctuation that
    // follow it: the sentence's mark takes them back.
    if (i + 1 < pieces.size()) out.append(sentenceMark);
    embedded = true;
  }
  if (embedded && firstStrong(out) != sentence) out.prepend(sentenceMark);
  return out;
}

}  // namespace

QString outgoingText(QStringView text) {
  QString out;
  out.reserve(text.size());
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && QChar::direction(text[i].unicode()) != QChar::DirB) continue;
    out.append(outgoingLine(text.mid(start, i - start), Direction::None));
    if (i < text.size()) out.append(text[i]);
    start = i + 1;
  }
  return out;
}

QString inSentenceDirection(QStringView text) {
  QString out;
  out.reserve(text.size() + 1);
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && QChar::direction(text[i].unicode()) != QChar::DirB) continue;
    const QStringView line = text.mid(start, i - start);
    const Direction sentence = firstStrong(line);
    if (sentence != Direction::None && firstStrong(line, Isolates::Read) != sentence)
      out.append(sentence == Direction::LeftToRight ? kLeftToRightMark : kRightToLeftMark);
    out.append(line);
    if (i < text.size()) out.append(text[i]);
    start = i + 1;
  }
  return out;
}
