#pragma once
// The settings page: the account, the minutes language, the glossary, people, remembered
// processing options, how transcripts look, the tasks button, calendar reminders, e-mailed
// minutes, the PDFs' text size and letterhead, the privacy switches and the export of all data.
//
// Each choice lives in a preference, in the account on the service, or both. The page keeps its
// own copy of the account and changes it at once, so it answers before the service does.

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/api.h"
#include "core/bound_task.h"
#include "features/settings/calendar_reminders.h"
#include "features/settings/letterhead.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "ui/navigator.h"

class AppLocalizations;
class Navigator;
class SettingsGroup;
class SettingsTile;
class QMenu;
namespace ui {
class RefreshArea;
class IconButton;
}  // namespace ui

// The subtitle of the meeting-reminders row for the switch, the last run's status and now.
QString reminderSubtitle(bool on, const std::optional<ReminderStatus>& status, const AppLocalizations& l10n,
                         const QDateTime& now);

class SettingsScreen : public Page {
  Q_OBJECT
 public:
  explicit SettingsScreen(QWidget* parent = nullptr);
  ~SettingsScreen() override;

 private:
  // The page's rows, in order.
  enum class Row {
    Account,
    Language,
    Glossary,
    People,
    AskBeforeRecording,
    ChatBubbles,
    Tasks,
    MeetingReminders,
    ReminderTime,
    EmailMinutes,
    TextSize,
    Letterhead,
    AutoDelete,
    OnlyOnThisDevice,
    Privacy,
    DownloadAllData,
  };
  // What the page shows besides its widgets.
  struct State {
    std::optional<qv::AccountProfile> me;
    MinutesLanguage language{QStringLiteral("English")};  // until the stored choice is read
    bool speakerPastel = true;
    bool showTasks = true;
    bool meetingReminders = false;
    std::optional<ReminderStatus> reminderStatus;
    int leadMinutes = 10;
    bool exporting = false;
    bool deleting = false;  // the deletion of the account is on its way
    bool hasSavedOptions = false;
  };

 private:
  void _build();
  void _buildProfileTile();
  void refresh();
  void _refreshProfileTile();
  QString _letterheadSubtitle() const;
  QString _languageSubtitle() const;

  BoundTask<> _load();
  BoundTask<> _pickLanguage();
  BoundTask<> _openGlossary();
  BoundTask<> _forgetOptions();
  BoundTask<> _setSpeakerPastel(bool on);
  BoundTask<> _setShowTasks(bool on);
  BoundTask<> _setMeetingReminders(bool on);
  BoundTask<> _pickReminderLead();
  void _setEmailMinutes(bool on);
  BoundTask<> _setAutoDelete(bool on);
  BoundTask<> _setOnlyOnThisDevice(bool on);
  BoundTask<> _pickFontSize();
  // Letterhead (letterhead.cpp).
  BoundTask<> _letterheadSheet();
  BoundTask<> _editBrandLine();
  // Puts the new name and colour (when given) into the page's copy of the account, then sends them.
  BoundTask<> _saveLetterhead(std::optional<QString> newName, std::optional<QString> newColor);
  BoundTask<> _uploadLogo();
  BoundTask<> _removeLogo();
  // The colours the service finds on a web site; none (and the page says why) when it finds none.
  BoundTask<QStringList> _brandColorsOf(QString site);
  // Account actions (account_actions.cpp).
  BoundTask<> _signIn();
  BoundTask<> _signOut();
  BoundTask<> _deleteAccount();
  // Before the account changes: asks what becomes of its recordings not sent yet (send them now,
  // keep them for this account, or cancel). True when the sign-out or deletion may go on.
  BoundTask<bool> _settleUnsentRecordings();
  BoundTask<> _exportData();

  // The page's copy of the account with one change (a new copy; the old one is kept as is).
  void _changeMe(const std::function<void(qv::AccountProfile&)>& change);
  // The service client of the window the page is on.
  Api& _api() const;
  // Sends one account change without waiting; its failure is ignored.
  void _sendAndForget(AccountUpdate update) const;
  // A privacy switch: applied at once, then awaited; a refusal puts it back and says so.
  BoundTask<> _setPrivacySwitch(bool qv::AccountProfile::*flag, bool on, AccountUpdate update);
  bool _flag(bool qv::AccountProfile::*flag) const;
  // A switch kept only on this computer: the field at once, then the preference.
  BoundTask<> _setPreferenceSwitch(bool& field, prefs::FlagKey key, bool on);

  State _state;
  QHash<Row, SettingsTile*> _rows;
  QList<SettingsGroup*> _groups;
  ui::RefreshArea* _refresh;
  ui::IconButton* _accountMenuButton = nullptr;
  QPointer<LetterheadSheet> _letterhead;

  friend class LetterheadSheet;
  friend class SettingsScreenTestPeer;
};

// The home screen's load plans the reminders of `notifications` anew through these: the
// re-engagement nudges for the number of meetings plus unsent drafts, and the calendar reminders
// (their briefs asked of `api`). Neither fails.
QCoro::Task<> syncNudges(Notifications& notifications, int meetingsAndDrafts);
QCoro::Task<> syncCalendarReminders(Api& api, Notifications& notifications);

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openSettingsScreen(Navigator* navigator);
