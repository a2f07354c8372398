/*
 * Builds the settings page and keeps three things in step: the widgets, the page's own `_state`,
 * and the places where choices are stored. A handler typically changes `_state`, calls refresh()
 * to redraw the rows from it and then saves, while permission prompts and confirmations come
 * before the change. refresh() finds the tiles through `_rows`, so _build() has to run first. The
 * account arrives through _load(), which replaces the copy in `_state.me`. The free functions at
 * the end open the page and pass reminder planning on.
 */
#include "features/settings/settings_screen.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/routes.h"
#include "features/settings/calendar_reminders.h"
#include "features/settings/font_prefs.h"
#include "features/settings/letterhead.h"
#include "features/settings/nudges.h"
#include "features/settings/privacy_sheet.h"
#include "features/settings/settings_dates.h"
#include "features/settings/settings_tiles.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "l10n/toolkit_texts.h"
#include "platform/notifications.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

// The settings page's sides: its cards carry padding of their own.
constexpr int kSettingsPadding = 12;

// Swallows ApiError alone; an exception of another type still leaves the task.
QCoro::Task<> ignoreFailure(QCoro::Task<> task) {
  try {
    co_await task;
  } catch (const ApiError&) {}
}

}  // namespace

QString reminderSubtitle(bool on, const std::optional<ReminderStatus>& status, const AppLocalizations& t,
                         const QDateTime& now) {
  if (!on) return t.reminderSubtitleOff();
  if (!status) return t.reminderOnDefault();
  using State = ReminderStatus::State;
  // The switch is on and a run has left a status, so the text can name what that run found or what
  // stopped it.
  switch (status->state) {
    case State::NoCalendar: return t.reminderNoCalendar();
    case State::NoNotif: return t.reminderNoNotif();
    case State::NoEvents: return t.reminderNoEvents();
    case State::NonePickable: return t.reminderNonePickable(status->found);
    case State::Scheduled: {
      const QString title = status->title.isEmpty() ? t.meetingFallbackTitle() : status->title;
      // The start is converted to the zone of `now` before the days are compared. With now at
      // Monday 23:00 and a start at Tuesday 00:30 the dates differ, so the day goes in front of
      // the time although only 90 minutes lie between.
      const QDateTime start = QDateTime::fromMSecsSinceEpoch(status->startMs, now.timeZone());
      QString when;
      if (start.date() != now.date())
        when = formatDatePattern(QStringLiteral("E"), start, t.localeName) + QLatin1Char(' ');
      when += formatShortTime(start, t.localeName);
      QString text = t.reminderNext(isolate(title), when);
      // `count` includes the meeting already named: 1 adds nothing, 3 adds the text for 2 more.
      if (status->count >= 2) text += t.reminderNextMore(status->count - 1);
      return text;
    }
    // A state without a text of its own ends at the same general line as a missing status.
    case State::Other: break;
  }
  return t.reminderOnDefault();
}

SettingsScreen::SettingsScreen(QWidget* parent) : Page(parent) {
  // The tiles must exist before the first refresh(), which dereferences them without a check.
  _build();
  refresh();
  // Opening: each answer applies only while the page is still shown.
  spawn(_load());
  // These fields are separate from `_state.me`, the only one _load() writes, so it does not matter
  // which of the two is filled first. The refresh() below brings them onto the page.
  _state.language = preferredLanguage();
  _state.hasSavedOptions = prefs::processingOptionsRemember.get();
  _state.speakerPastel = prefs::speakerPastel.get();
  _state.showTasks = prefs::showTasks.get();
  _state.meetingReminders = prefs::meetingReminders.get();
  _state.reminderStatus = CalendarReminders::lastRun();
  _state.leadMinutes = CalendarReminders::leadMinutes();
  refresh();
}

SettingsScreen::~SettingsScreen() = default;

// Reads false until an account is known, so callers need no check of their own.
bool SettingsScreen::_flag(bool qv::AccountProfile::*flag) const { return _state.me && (*_state.me).*flag; }

// Starts from a default profile when no account has been read yet. The copy is replaced as a whole
// and the page redrawn, so callers need no refresh() of their own.
void SettingsScreen::_changeMe(const std::function<void(qv::AccountProfile&)>& change) {
  qv::AccountProfile next = _state.me.value_or(qv::AccountProfile());
  change(next);
  _state.me = std::move(next);
  refresh();
}

Api& SettingsScreen::_api() const { return *AppContext::of(this).api; }

// The spawned task is a plain one that uses nothing of the page once started, unlike the BoundTask
// handlers, which belong to it.
void SettingsScreen::_sendAndForget(AccountUpdate update) const {
  spawn(ignoreFailure(_api().account().updateMe(update)));
}

void SettingsScreen::_build() {
  auto t = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, t->menuSettings(), backButtonTooltip(*t), m::formColumn);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::sides(kSettingsPadding, m::pageTop, m::pageEnd));
  column->setSpacing(m::groupGap);

  // Registers the tile under its Row, which is how refresh() and the handlers find it later. A row
  // that refresh() touches but that was never registered would come out of the hash as a null
  // pointer.
  const auto tile = [this](Row row, ui::Icon icon, const QString& title, bool chevron = true) {
    auto* t = new SettingsTile(icon);
    t->setTitle(title);
    t->setChevron(chevron);
    _rows.insert(row, t);
    return t;
  };
  // The order of `rows` is the order on screen. The group is remembered so that refresh() can redo
  // its dividers when rows appear or vanish.
  const auto group = [&](const QString& title, QList<SettingsTile*> rows) {
    auto* g = new SettingsGroup(title);
    for (SettingsTile* row : rows) g->addRow(row);
    _groups.append(g);
    column->addWidget(g);
  };

  // Has to come before the account group is made: the next line takes the tile from `_rows`, and a
  // key not yet inserted would yield null.
  _buildProfileTile();
  group(t->groupAccount(), {_rows[Row::Account]});

  auto* language = tile(Row::Language, ui::Icon::Translate, t->myLanguage());
  connect(language, &SettingsTile::clicked, this, [this] { spawn(_pickLanguage()); });
  auto* glossary = tile(Row::Glossary, ui::Icon::Edit, t->glossaryTitle());
  connect(glossary, &SettingsTile::clicked, this, [this] { spawn(_openGlossary()); });
  auto* people = tile(Row::People, ui::Icon::Groups, t->menuPeople());
  people->setSubtitle(t->peopleEmailsSubtitle());
  connect(people, &SettingsTile::clicked, this, [this] {
    // Without a navigator around the page there is nothing to open the list on, and the click does
    // nothing.
    if (Navigator* navigator = Navigator::of(this)) spawn(Routes::of(this).openPeople(navigator));
  });
  auto* ask = tile(Row::AskBeforeRecording, ui::Icon::Refresh, t->askBeforeRecording());
  ask->setSubtitle(t->askBeforeRecordingSubtitle());
  connect(ask, &SettingsTile::clicked, this, [this] { spawn(_forgetOptions()); });
  group(t->groupMeetings(), {language, glossary, people, ask});

  // Switch rows have no chevron, as they open nothing. Their handlers hang on toggledByUser, not
  // on clicked, which a tile with a switch does not emit.
  const auto switchTile = [&](Row row, ui::Icon icon, const QString& title) {
    auto* s = tile(row, icon, title, false);
    s->makeSwitch();
    return s;
  };
  auto* bubbles = switchTile(Row::ChatBubbles, ui::Icon::Chat, t->chatBubbles());
  bubbles->setSubtitle(t->chatBubblesSubtitle());
  connect(bubbles, &SettingsTile::toggledByUser, this, [this](bool on) { spawn(_setSpeakerPastel(on)); });
  auto* tasks = switchTile(Row::Tasks, ui::Icon::Checklist, t->tasksLabel());
  tasks->setSubtitle(t->tasksToggleSubtitle());
  connect(tasks, &SettingsTile::toggledByUser, this, [this](bool on) { spawn(_setShowTasks(on)); });
  auto* reminders = switchTile(Row::MeetingReminders, ui::Icon::Calendar, t->meetingRemindersTitle());
  connect(reminders, &SettingsTile::toggledByUser, this, [this](bool on) { spawn(_setMeetingReminders(on)); });
  auto* lead = tile(Row::ReminderTime, ui::Icon::Info, t->reminderTimeTitle());
  connect(lead, &SettingsTile::clicked, this, [this] { spawn(_pickReminderLead()); });
  auto* email = switchTile(Row::EmailMinutes, ui::Icon::Mail, t->emailMeMinutes());
  email->setSubtitle(t->emailMeMinutesSubtitle());
  connect(email, &SettingsTile::toggledByUser, this, [this](bool on) { _setEmailMinutes(on); });
  group(t->groupLookAndFeel(), {bubbles, tasks, reminders, lead, email});

  auto* textSize = tile(Row::TextSize, ui::Icon::Document, t->textSizeTitle());
  connect(textSize, &SettingsTile::clicked, this, [this] { spawn(_pickFontSize()); });
  auto* letterhead = tile(Row::Letterhead, ui::Icon::Edit, t->pdfLetterheadTitle());
  connect(letterhead, &SettingsTile::clicked, this, [this] { spawn(_letterheadSheet()); });
  group(t->groupPdfs(), {textSize, letterhead});

  auto* autoDelete = switchTile(Row::AutoDelete, ui::Icon::Delete, t->autoDeleteRecordings());
  autoDelete->setSubtitle(t->autoDeleteRecordingsSubtitle());
  connect(autoDelete, &SettingsTile::toggledByUser, this, [this](bool on) { spawn(_setAutoDelete(on)); });
  auto* localOnly = switchTile(Row::OnlyOnThisDevice, ui::Icon::CloudOff, t->onlyOnThisDevice());
  localOnly->setSubtitle(t->onlyOnThisDeviceSubtitle());
  connect(localOnly, &SettingsTile::toggledByUser, this, [this](bool on) { spawn(_setOnlyOnThisDevice(on)); });
  auto* privacy = tile(Row::Privacy, ui::Icon::Info, t->privacyTitle());
  privacy->setSubtitle(t->privacyTileSubtitle());
  connect(privacy, &SettingsTile::clicked, this, [this] { spawn(showPrivacySheet(this)); });
  auto* download = tile(Row::DownloadAllData, ui::Icon::Download, t->downloadAllData());
  download->setSubtitle(t->downloadAllDataSubtitle());
  connect(download, &SettingsTile::clicked, this, [this] { spawn(_exportData()); });
  group(t->groupDataPrivacy(), {autoDelete, localOnly, privacy, download});
  column->addStretch();

  // The area is this screen's: it pulls only while the screen is there.
  _refresh = ui::scrolledRefreshArea(content, [this]() -> QCoro::Task<> { return _load(); });
  _refresh->scrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frame.body->addWidget(_refresh);
  setFirstFocus(_rows[Row::Account]);
}

// Writes the whole of `_state` into the widgets and can be called as often as needed. A clicked
// switch has already flipped itself, so this call is also what puts it back when a handler gives
// up without changing `_state`.
void SettingsScreen::refresh() {
  auto t = l10n(this);
  _refreshProfileTile();

  _rows[Row::Language]->setSubtitle(_languageSubtitle());
  // An unknown account counts as an empty glossary.
  const int glossarySize = _state.me ? _state.me->glossarySize : 0;
  _rows[Row::Glossary]->setSubtitle(glossarySize >= 1 ? t->glossaryCountSubtitle(glossarySize)
                                                      : t->glossaryEmptySubtitle());
  _rows[Row::AskBeforeRecording]->setVisible(_state.hasSavedOptions);

  _rows[Row::ChatBubbles]->switchButton()->setChecked(_state.speakerPastel);
  _rows[Row::Tasks]->switchButton()->setChecked(_state.showTasks);
  _rows[Row::MeetingReminders]->switchButton()->setChecked(_state.meetingReminders);
  _rows[Row::MeetingReminders]->setSubtitle(
      reminderSubtitle(_state.meetingReminders, _state.reminderStatus, *t, QDateTime::currentDateTime()));
  // The lead time matters only while reminders are on, so its row comes and goes with the switch.
  _rows[Row::ReminderTime]->setVisible(_state.meetingReminders);
  _rows[Row::ReminderTime]->setSubtitle(t->reminderTimeSubtitle(_state.leadMinutes));
  // The account stores an opt-out, so the switch shows the opposite. With no account known the
  // flag reads false and the switch shows on.
  _rows[Row::EmailMinutes]->switchButton()->setChecked(!_flag(&qv::AccountProfile::readyEmailOptOut));

  QString sizeLabel;
  // The label stays empty if the stored key matches none of the choices.
  for (const auto& [key, label] : fontPrefLabels(*t))
    if (key == FontPrefs::size()) sizeLabel = label;
  _rows[Row::TextSize]->setSubtitle(t->textSizeSubtitle(sizeLabel));
  _rows[Row::Letterhead]->setSubtitle(_letterheadSubtitle());

  _rows[Row::AutoDelete]->switchButton()->setChecked(_flag(&qv::AccountProfile::wipeAudioAfterProcessing));
  _rows[Row::OnlyOnThisDevice]->switchButton()->setChecked(_flag(&qv::AccountProfile::localOnlyMeetings));
  _rows[Row::DownloadAllData]->setBusy(_state.exporting);

  // Must follow the setVisible() calls above, since the dividers depend on which rows are hidden.
  for (SettingsGroup* group : _groups) group->updateDividers();
  // The pointer clears itself when the sheet is destroyed, so an open sheet is redrawn and a
  // closed one skipped.
  if (_letterhead) _letterhead->refresh();
}

QString SettingsScreen::_languageSubtitle() const {
  auto t = l10n(this);
  // The meeting's own language, chosen on a meeting, goes by the name its language sheet gives it.
  return t->myLanguageSubtitle(_state.language.name.value_or(t->originalLanguage()));
}

namespace {

// The account, whose text size wins over the one stored on this computer: taken on even when the
// page that asked has gone meanwhile, so it does not bind to the page.
QCoro::Task<qv::AccountProfile> accountTakingItsTextSize(Api& api) {
  qv::AccountProfile account = co_await api.account().getMe();
  // Acts only when the account has a size and it differs from the local one. The write is spawned,
  // so the account is returned without waiting for it.
  if (account.fontSize && *account.fontSize != FontPrefs::size()) spawn(FontPrefs::set(*account.fontSize));
  co_return account;
}

}  // namespace

// Reads the account and replaces the page's copy with it. It runs when the page opens, when the
// user pulls to refresh and after the glossary sheet closes.
BoundTask<> SettingsScreen::_load() {
  const auto account = co_await attempt(accountTakingItsTextSize(_api()));
  if (!account) {
    // The previous values stay, else the account signed in as last read here: without a connection
    // the page still shows who is signed in, and offers signing out and deleting the account. The
    // page says that they may be out of date; the user can pull to refresh.
    if (!_state.me) {
      _state.me = _api().account().lastRead();
      refresh();
    }
    ui::showMessage(this, l10n(this)->accountNotRefreshed());
    co_return;
  }
  _state.me = *account;
  refresh();
}

BoundTask<> SettingsScreen::_pickLanguage() {
  auto t = l10n(this);
  const QStringList names = languageOptions();
  QList<SheetOption> options;
  // The options are added in the order of `names`, because the sheet answers with an index that is
  // looked up in `names` again below.
  for (const QString& name : names)
    options.append({name, languageHint(*t, name).value_or(QString()), _state.language == MinutesLanguage{name},
                    ui::Icon::Translate});
  const std::optional<int> picked = co_await pickFromSheet(this, t->languageExplainer(), options, t->myLanguage());
  if (!picked) co_return;
  _state.language = MinutesLanguage{names[*picked]};
  refresh();
  // The local preference is written before the account is told. A failed send is ignored, so the
  // choice still holds on this computer.
  prefs::preferredLanguage.set(_state.language.text());
  Prefs::sync();
  AccountUpdate update;
  update.preferredLanguage = _state.language.text();
  _sendAndForget(update);
}

BoundTask<> SettingsScreen::_openGlossary() {
  QStringList terms;
  if (_state.me) terms = _state.me->glossary;
  co_await Routes::of(this).openGlossary(this, terms);
  // The terms may have changed in the sheet, and the row's count comes from the account, so it is
  // read again.
  co_await _load();
}

BoundTask<> SettingsScreen::_forgetOptions() {
  prefs::processingOptionsRemember.remove();
  Prefs::sync();
  _state.hasSavedOptions = false;
  refresh();
  // Nothing is awaited here; this statement is what makes the function a coroutine and so gives it
  // a task to return.
  co_return;
}

BoundTask<> SettingsScreen::_setSpeakerPastel(bool on) {
  co_await _setPreferenceSwitch(_state.speakerPastel, prefs::speakerPastel, on);
}

BoundTask<> SettingsScreen::_setShowTasks(bool on) {
  co_await _setPreferenceSwitch(_state.showTasks, prefs::showTasks, on);
}

// `field` has to be a member of this page's `_state`: refresh() reads the switch position from
// there, so a reference to something else would make the switch jump back.
BoundTask<> SettingsScreen::_setPreferenceSwitch(bool& field, prefs::FlagKey key, bool on) {
  field = on;
  refresh();
  key.set(on);
  Prefs::sync();
  co_return;
}

// Turning on asks for notifications first, then for the calendar. Only a missing calendar
// permission stops it: with notifications refused and the calendar allowed, the message appears
// and the reminders are still switched on. Turning off asks for nothing.
BoundTask<> SettingsScreen::_setMeetingReminders(bool on) {
  if (on) {
    bool notifications = false;
    try {
      notifications = co_await AppContext::of(this).notifications->ensurePermission();
    } catch (const std::exception&) {
      // The notification set-up failed (each service fails in its own way): stop here, switch
      // unchanged, no message.
      refresh();
      co_return;
    }
    const bool calendar = co_await CalendarReminders::requestPermission();
    if (!notifications || !calendar) ui::showMessage(this, l10n(this)->settingsNeedsCalendarAccess());
    if (!calendar) {
      refresh();  // the switch stays off
      co_return;
    }
  }
  _state.meetingReminders = on;
  refresh();
  co_await CalendarReminders::setEnabled(_api(), *AppContext::of(this).notifications, on);
  // Read only after setEnabled() has finished, so that a status it left behind is the one shown.
  // Turning off drops the old status.
  std::optional<ReminderStatus> status = on ? CalendarReminders::lastRun() : std::nullopt;
  _state.reminderStatus = std::move(status);
  refresh();
}

BoundTask<> SettingsScreen::_pickReminderLead() {
  auto t = l10n(this);
  const QList<int>& choices = CalendarReminders::leadChoices();
  QList<SheetOption> options;
  for (int minutes : choices) {
    // Marked as current by comparing minutes, so no row carries a mark if the stored lead is not
    // among the choices.
    SheetOption option{t->minutesBeforeChoice(minutes), QString(), minutes == _state.leadMinutes};
    option.checkAtEnd = true;
    options.append(option);
  }
  const std::optional<int> picked = co_await pickFromSheet(this, QString(), options, t->reminderTimeTitle());
  if (!picked) co_return;
  // The answer is an index into `choices`, not a number of minutes.
  _state.leadMinutes = choices[*picked];
  refresh();
  co_await CalendarReminders::setLeadMinutes(_api(), *AppContext::of(this).notifications, _state.leadMinutes);
  // The run status is fetched again after the new lead has been applied, since the reminders row
  // describes the last run.
  std::optional<ReminderStatus> status = CalendarReminders::lastRun();
  _state.reminderStatus = std::move(status);
  refresh();
}

void SettingsScreen::_setEmailMinutes(bool on) {
  // The switch says "send" and the field says "do not send", hence the negation here and in the
  // update: on becomes an opt-out of false.
  _changeMe([on](qv::AccountProfile& me) { me.readyEmailOptOut = !on; });
  AccountUpdate update;
  update.readyEmailOptOut = !on;
  _sendAndForget(update);
}

BoundTask<> SettingsScreen::_setPrivacySwitch(bool qv::AccountProfile::*flag, bool on, AccountUpdate update) {
  // Remembered before the change, as _changeMe() overwrites it. With the flag at false and `on`
  // true, a failed update sets it from true back to false. Only this one flag is restored, so
  // other changes made during the wait are kept.
  const bool before = _flag(flag);
  _changeMe([flag, on](qv::AccountProfile& me) { me.*flag = on; });
  if (!co_await attempt(_api().account().updateMe(update))) {
    // A privacy choice the service did not take must not look taken.
    _changeMe([flag, before](qv::AccountProfile& me) { me.*flag = before; });
    ui::showMessage(this, l10n(this)->couldNotSaveSettings());
  }
}

BoundTask<> SettingsScreen::_setAutoDelete(bool on) {
  // The field set here and the member pointer passed below must name the same setting, because the
  // helper does not compare them.
  AccountUpdate update;
  update.wipeAudioAfterProcessing = on;
  co_await _setPrivacySwitch(&qv::AccountProfile::wipeAudioAfterProcessing, on, update);
}

BoundTask<> SettingsScreen::_setOnlyOnThisDevice(bool on) {
  // Only turning on needs a confirmation; turning off goes straight to the account.
  if (on) {
    auto t = l10n(this);
    const bool confirmed =
        co_await ui::confirm(this, t->onlyOnThisDeviceConfirmTitle(), t->onlyOnThisDeviceConfirmBody(),
                             t->onlyOnThisDeviceTurnOn(), t->cancel());
    if (!confirmed) {
      refresh();  // the switch goes back
      co_return;
    }
    // Stored in UTC, so the text does not depend on the computer's time zone. Turning the switch
    // off leaves this value in place.
    prefs::localOnlySince.set(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    Prefs::sync();
  }
  AccountUpdate update;
  update.localOnlyMeetings = on;
  co_await _setPrivacySwitch(&qv::AccountProfile::localOnlyMeetings, on, update);
}

BoundTask<> SettingsScreen::_pickFontSize() {
  const std::optional<QString> key = co_await showFontSizeSheet(this);
  if (!key) co_return;
  // Has to finish before _changeMe(), whose refresh() reads FontPrefs::size() for the row's
  // subtitle and would otherwise show the old size.
  co_await FontPrefs::set(*key);
  _changeMe([size = *key](qv::AccountProfile& me) { me.fontSize = size; });
  AccountUpdate update;
  update.fontSize = *key;
  _sendAndForget(update);
}

QCoro::Task<> openSettingsScreen(Navigator* navigator) { co_await navigator->push(new SettingsScreen); }

// Hands back the module's own task without a coroutine in between, so `notifications` must live
// until that task is done. The same goes for both references in syncCalendarReminders().
QCoro::Task<> syncNudges(Notifications& notifications, int meetingsAndDrafts) {
  return Nudges::sync(notifications, meetingsAndDrafts);
}

QCoro::Task<> syncCalendarReminders(Api& api, Notifications& notifications) {
  return CalendarReminders::sync(api, notifications);
}
