/*
 * Turns a set of chosen sections into the text an export request carries, and single sections into
 * labels for the user. One static list fixes the order; the default choice and the encoding both
 * walk it, so a section absent from that list would be neither ticked by default nor sent. The
 * keys are fixed strings, while the labels come from the catalogue and change with the language.
 */
#include "features/meeting/share/export_sections.h"

#include <QStringList>

#include "l10n/gen/app_localizations.h"

const QList<ExportSection>& pdfSectionOrder() {
  static const QList<ExportSection> order{
      ExportSection::Summary,     ExportSection::KeyPoints, ExportSection::Decisions, ExportSection::Notes,
      ExportSection::ActionItems, ExportSection::FollowUps, ExportSection::Transcript};
  return order;
}

QString exportSectionKey(ExportSection section) {
  switch (section) {
    case ExportSection::Summary: return QStringLiteral("summary");
    case ExportSection::KeyPoints: return QStringLiteral("key_points");
    case ExportSection::Decisions: return QStringLiteral("decisions");
    case ExportSection::Notes: return QStringLiteral("notes");
    case ExportSection::ActionItems: return QStringLiteral("action_items");
    case ExportSection::FollowUps: return QStringLiteral("follow_ups");
    case ExportSection::Transcript: return QStringLiteral("transcript");
  }
  // Reached only by a value outside the enum, since every enumerator returns above.
  return {};
}

QSet<ExportSection> defaultPdfSections() {
  QSet<ExportSection> choice(pdfSectionOrder().cbegin(), pdfSectionOrder().cend());
  choice.remove(ExportSection::Transcript);
  return choice;
}

// Walks the fixed order, not the set, whose iteration order is unspecified. Equal choices
// therefore give equal text: a set of Transcript and Summary becomes "summary,transcript".
QString pdfSectionsParam(const QSet<ExportSection>& choice) {
  QStringList keys;
  for (const ExportSection section : pdfSectionOrder()) {
    if (choice.contains(section)) keys << exportSectionKey(section);
  }
  return keys.join(QLatin1Char(','));
}

QString pdfSectionLabel(const AppLocalizations& l10n, ExportSection section) {
  switch (section) {
    case ExportSection::Summary: return l10n.sectionSummary();
    case ExportSection::KeyPoints: return l10n.sectionKeyTakeaways();
    case ExportSection::Decisions: return l10n.sectionDecisions();
    case ExportSection::Notes: return l10n.sectionNotes();
    case ExportSection::ActionItems: return l10n.sectionActionItems();
    case ExportSection::FollowUps: return l10n.sectionFollowUps();
    case ExportSection::Transcript: return l10n.sectionFullTranscript();
  }
  return {};
}
