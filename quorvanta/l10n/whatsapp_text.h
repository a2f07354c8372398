#pragma once
// Minutes and tasks as plain text for a messaging app: *bold*, _italic_ and "• " bullets.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;

// The minutes as a message: the bold title (with " — " and the date label when there is one),
// the person line when the text is for one person, then the chosen sections among "summary",
// "key_points", "decisions", "action_items" and "follow_ups" in that order, and the footer.
// For a person, only the list items that mention them are kept (the summary always is). An
// action item's owner is shown through `speakerNames`; "Unassigned" means no owner. The texts
// come from the system's catalogue.
QString formatMinutesWhatsapp(const std::optional<QString>& dateLabel, const QJsonObject& minutes,
                              const QSet<QString>& sections, const QJsonObject& speakerNames, const QString& title,
                              const std::optional<QString>& person = std::nullopt);

// The label of a minutes section key in the catalogue; an unknown key is shown as itself.
QString whatsappSectionLabel(const AppLocalizations& l10n, const QString& key);

// One task of an owner's message; an empty text stands for none.
struct OwnerTaskLine {
  QString task;
  bool done = false;
  QString due;           // the due as shared texts write it (sharedDueText)
  QString meetingTitle;  // the title of the task's meeting
  QString label;         // the meeting's date label
};

// One owner's open tasks as a message: a bold heading, one bullet per task that is not done
// (with its due text and a line of its meeting title and date label), or the all-caught-up line,
// then the footer. The texts come from the system's catalogue.
QString formatOwnerTasksWhatsapp(const QString& owner, const QList<OwnerTaskLine>& tasks);
