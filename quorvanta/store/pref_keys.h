#pragma once
// Every preference key of the application, in one place, with its type and its default.
//
//   if (!prefs::signedInBefore.get()) …;   prefs::signedInBefore.set(true);  Prefs::sync();
//
// A key is declared once here; code never spells a key as a string literal. Keys are grouped by
// the part of the application that owns them.

#include <QString>
#include <QStringList>

#include <optional>

#include "store/prefs.h"

namespace prefs {

// Whose value a key holds: the computer's, or the signed-in account's. Each account keeps its own
// value of an account key (what one account chose is not another's); while no account is known the
// computer's value stands in.
enum class Scope { computer, account };

// The key under which `name` is kept now: the name itself, or for an account key the name under
// the signed-in account's user id. A value this computer kept before the key was kept per account
// goes to the first account that uses the key.
QString scopedKey(const char* name, Scope scope);

// What identity `from` answered on this computer (its value of every account key) goes with
// identity `to` that takes its place here: the account that signs in where the device's anonymous
// identity was used, or the identity a silent registration grants after the one before was lost.
// A value `to` holds already stays. With `to` not known yet, the values wait as the computer's,
// for the first account that reads them.
void carryAnswers(const QString& from, const std::optional<QString>& to);

// A key whose value is a text; absent reads as none (or as the given default).
struct TextKey {
  const char* name;
  Scope scope = Scope::computer;
  QString key() const { return scopedKey(name, scope); }
  std::optional<QString> get() const { return Prefs::string(key()); }
  QString getOr(const QString& fallback) const { return Prefs::getString(key(), fallback); }
  void set(const QString& value) const { Prefs::setString(key(), value); }
  void remove() const { Prefs::remove(key()); }
  bool present() const { return Prefs::contains(key()); }
};

// A key whose value is a yes/no, with its default.
struct FlagKey {
  const char* name;
  bool fallback = false;
  Scope scope = Scope::computer;
  QString key() const { return scopedKey(name, scope); }
  bool get() const { return Prefs::getBool(key(), fallback); }
  void set(bool value) const { Prefs::setBool(key(), value); }
  void remove() const { Prefs::remove(key()); }
  bool present() const { return Prefs::contains(key()); }
};

// A key whose value is a whole number, with its default.
struct NumberKey {
  const char* name;
  qint64 fallback = 0;
  QString key() const { return QString::fromLatin1(name); }
  qint64 get() const { return Prefs::getInt(key(), fallback); }
  void set(qint64 value) const { Prefs::setInt(key(), value); }
  void remove() const { Prefs::remove(key()); }
  bool present() const { return Prefs::contains(key()); }
};

// A key whose value is a list of texts; absent reads as empty.
struct ListKey {
  const char* name;
  QString key() const { return QString::fromLatin1(name); }
  QStringList get() const { return Prefs::getStringList(key()); }
  void set(const QStringList& value) const { Prefs::setStringList(key(), value); }
  void remove() const { Prefs::remove(key()); }
  bool present() const { return Prefs::contains(key()); }
};

// ---- identity and start-up ----
inline constexpr TextKey userId{"user_id"};
inline constexpr TextKey deviceId{"device_id"};
// Whether the identity held is the device's anonymous one (absent: not known yet).
inline constexpr FlagKey anonymousIdentity{"identity_anonymous", false};
inline constexpr FlagKey signedInBefore{"signed_in_before", false};
// The identity whose token was refused, until the registration that replaces it has taken its
// answers (see carryAnswers).
inline constexpr TextKey replacedUserId{"replaced_user_id"};
// The account signed in as last read from the service, with its user id (JSON): what is shown of it
// while the service cannot be reached.
inline constexpr TextKey lastReadAccount{"last_read_account"};

// ---- analytics ----
inline constexpr FlagKey analyticsFirstRecordingSent{"analytics_first_recording_sent", false};

// ---- languages and text size ----
// The account's own minutes language (each account is asked for its own).
inline constexpr TextKey preferredLanguage{"preferred_language", Scope::account};
inline constexpr TextKey fontSize{"font_size"};

// ---- recording ----
inline constexpr TextKey liveRecording{"live_recording"};
// The journal's entries of interrupted recordings, taken from `live_recording` at a start and kept
// until their reports have gone out (recording_journal.h).
inline constexpr TextKey orphanedRecording{"orphaned_recording"};
// The recordings the service has confirmed whose files could not all be deleted yet
// (sent_recordings.h).
inline constexpr TextKey sentRecordings{"sent_recordings"};
// The main files of the recordings started here whose owner's file is not written yet
// (unsent_recordings.h): one left without it has an owner that cannot be told.
inline constexpr ListKey recordingOwnersDue{"recording_owners_due"};
inline constexpr TextKey recordTeamId{"record_team_id"};
// The processing options an account asked to keep (its minutes language among them).
inline constexpr FlagKey processingOptionsRemember{"proc_opts_remember", false, Scope::account};
inline constexpr TextKey processingOptionsTier{"proc_opts_tier", Scope::account};
inline constexpr TextKey processingOptionsLanguage{"proc_opts_language", Scope::account};

// ---- imports ----
inline constexpr ListKey pendingImportPaths{"pending_import_paths"};

// ---- home ----
inline constexpr NumberKey tipSkip{"tip_skip", 0};
inline constexpr FlagKey signinNudgeDismissed{"signin_nudge_dismissed", false};
// One-time sheets: each is set before its sheet shows.
inline constexpr FlagKey privacyNoteShown{"privacy_note_shown", false};
inline constexpr FlagKey askedLanguageOnce{"asked_language_once", false, Scope::account};
inline constexpr FlagKey widgetPromoShown{"widget_promo_shown", false};
// The version whose update strip the user closed.
inline constexpr TextKey desktopUpdateDismissed{"desktop_update_dismissed"};

// ---- settings, reminders and nudges ----
inline constexpr FlagKey speakerPastel{"speaker_pastel", true};
inline constexpr FlagKey showTasks{"show_tasks", true};
inline constexpr TextKey localOnlySince{"local_only_since"};
inline constexpr FlagKey meetingReminders{"meeting_reminders", false};
inline constexpr NumberKey meetingReminderLeadMin{"meeting_reminder_lead_min", 10};
inline constexpr ListKey meetingReminderKeys{"meeting_reminder_keys"};
inline constexpr TextKey meetingReminderStatus{"meeting_reminder_status"};
inline constexpr FlagKey nudgePermAsked{"nudge_perm_asked", false};
// The user was told once that a closed window leaves the program in the notification area.
inline constexpr FlagKey toldStaysInArea{"told_stays_in_area", false};

// ---- meeting ----
// The store review and the sign-in suggestion before a first share link: each asked at most once.
inline constexpr FlagKey reviewRequested{"review_requested", false};
inline constexpr FlagKey authPromptShown{"auth_prompt_shown", false};

// ---- people, tasks, teams, self space ----
// The self space's daily prompt: on or off, and its local time.
inline constexpr FlagKey selfPromptOn{"self_prompt_on", false};
inline constexpr NumberKey selfPromptHour{"self_prompt_hour", 21};
inline constexpr NumberKey selfPromptMin{"self_prompt_min", 0};

}  // namespace prefs
