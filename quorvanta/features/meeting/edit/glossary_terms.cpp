/*
 * Checks the rules in a fixed order and returns the message of the first one broken, so a term
 * gets at most one message.
 */
#include "features/meeting/edit/glossary_terms.h"

#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {
constexpr qsizetype minLength = 2;
constexpr qsizetype maxLength = 50;
constexpr int maxTerms = 50;
}  // namespace

std::optional<QString> glossaryAddError(const QStringList& terms, const QString& input) {
  const auto l10n = systemL10n();
  const QString term = input.trimmed();
  if (term.size() < minLength) return l10n->glossaryTermTooShort();
  if (term.size() > maxLength) return l10n->glossaryTermTooLong();
  const QString lower = term.toLower();
  for (const QString& listed : terms) {
    if (listed.toLower() == lower) return l10n->glossaryAlreadyInList(isolate(term));
  }
  // Comes last, so a listed term is reported as such even when the list is full.
  if (terms.size() >= maxTerms) return l10n->glossaryLimit(maxTerms);
  return std::nullopt;
}
