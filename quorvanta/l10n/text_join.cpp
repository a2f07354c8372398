/*
 * Concatenates string views into one QString, summing their sizes first to reserve the buffer
 * once.
 */
#include "l10n/text_join.h"

QString joinText(std::initializer_list<QStringView> pieces) {
  qsizetype size = 0;
  for (QStringView piece : pieces) size += piece.size();
  QString text;
  text.reserve(size);
  for (QStringView piece : pieces) text.append(piece);
  return text;
}
