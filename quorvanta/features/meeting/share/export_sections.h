#pragma once
// The sections of a meeting's PDF, Word and Markdown exports: their fixed order, their labels and
// the encoding of a choice for the export request.

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

class AppLocalizations;

// The sections an export can hold, in the order in which they are listed and encoded.
enum class ExportSection { Summary, KeyPoints, Decisions, Notes, ActionItems, FollowUps, Transcript };

inline size_t qHash(ExportSection section, size_t seed = 0) { return ::qHash(int(section), seed); }

// Every section, in the fixed order.
const QList<ExportSection>& pdfSectionOrder();

// The section's key in the export request: "summary", "key_points", "decisions", "notes",
// "action_items", "follow_ups", "transcript".
QString exportSectionKey(ExportSection section);

// Every section but the transcript.
QSet<ExportSection> defaultPdfSections();

// The keys of the chosen sections in the fixed order, joined by ","; empty for an empty choice.
QString pdfSectionsParam(const QSet<ExportSection>& choice);

// The label of a section.
QString pdfSectionLabel(const AppLocalizations& l10n, ExportSection section);
