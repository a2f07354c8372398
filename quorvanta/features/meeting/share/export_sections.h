#pragma once
// The sections of a meeting's PDF, Word and Markdown exports: their fixed order, their labels and
// the encoding of a choice for the export request.

#include <QSet>
#include <QString>
#include <QStringList>

class AppLocalizations;

// "summary", "key_points", "decisions", "notes", "action_items", "follow_ups", "transcript": the
// order in which the sections are listed and encoded.
const QStringList& pdfSectionOrder();

// Every section but the transcript.
QSet<QString> defaultPdfSections();

// The chosen keys in the fixed order, joined by ","; empty for an empty choice.
QString pdfSectionsParam(const QSet<QString>& choice);

// The label of a section key; an unknown key is shown as itself.
QString pdfSectionLabel(const AppLocalizations& l10n, const QString& key);
