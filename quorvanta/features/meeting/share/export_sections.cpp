#include "features/meeting/share/export_sections.h"

#include "l10n/gen/app_localizations.h"

const QStringList& pdfSectionOrder() {
  static const QStringList order{QStringLiteral("summary"),      QStringLiteral("key_points"),
                                 QStringLiteral("decisions"),    QStringLiteral("notes"),
                                 QStringLiteral("action_items"), QStringLiteral("follow_ups"),
                                 QStringLiteral("transcript")};
  return order;
}

QSet<QString> defaultPdfSections() {
  QSet<QString> choice(pdfSectionOrder().cbegin(), pdfSectionOrder().cend());
  choice.remove(QStringLiteral("transcript"));
  return choice;
}

QString pdfSectionsParam(const QSet<QString>& choice) {
  QStringList keys;
  for (const QString& key : pdfSectionOrder()) {
    if (choice.contains(key)) keys << key;
  }
  return keys.join(QLatin1Char(','));
}

QString pdfSectionLabel(const AppLocalizations& l10n, const QString& key) {
  if (key == QLatin1String("summary")) return l10n.sectionSummary();
  if (key == QLatin1String("key_points")) return l10n.sectionKeyTakeaways();
  if (key == QLatin1String("decisions")) return l10n.sectionDecisions();
  if (key == QLatin1String("notes")) return l10n.sectionNotes();
  if (key == QLatin1String("action_items")) return l10n.sectionActionItems();
  if (key == QLatin1String("follow_ups")) return l10n.sectionFollowUps();
  if (key == QLatin1String("transcript")) return l10n.sectionFullTranscript();
  return key;
}
