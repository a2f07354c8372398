#pragma once
// The ideas of the self space that share the most words with one idea.

#include <QList>
#include <QSet>
#include <QString>

#include "api/models/self_item.h"

// The keywords of a text: lower-cased, split at every run of characters that are neither letters
// nor digits, pieces of at least 3 characters that are not common English words, once each.
QSet<QString> ideaKeywords(const QString& text);

// The English words that never count as keywords.
const QSet<QString>& ideaStopWords();

// At most 5 ideas of `ideas` sharing at least one keyword with `idea`'s text, most shared first
// (equal counts keep their order). The idea itself (same note and index) is left out.
QList<qv::SelfItem> relatedIdeas(const QList<qv::SelfItem>& ideas, const qv::SelfItem& idea);
