/*
 * Forwards static calls to the SettingsScreen passed in and keeps no state of its own. Getters
 * that return references expose the page's live state, so a held reference shows later changes and
 * must not outlive the page. Functions returning a QCoro::Task hand back the page's own coroutine,
 * so a test can wait for a step to end and then read what it left behind.
 */
#pragma once
// The tests' way into the settings page: what it holds, its rows and menus, and the steps that
// its rows and sheets start.

#include <QMenu>

#include "features/settings/letterhead.h"
#include "features/settings/settings_screen.h"
#include "ui/buttons.h"

// Each function dereferences the page unchecked, so it must not be null.
class SettingsScreenTestPeer {
 public:
  using Row = SettingsScreen::Row;

  static const std::optional<qv::AccountProfile>& me(const SettingsScreen* page) { return page->_state.me; }
  static const MinutesLanguage& language(const SettingsScreen* page) { return page->_state.language; }
  static bool meetingReminders(const SettingsScreen* page) { return page->_state.meetingReminders; }
  static const std::optional<ReminderStatus>& reminderStatus(const SettingsScreen* page) {
    return page->_state.reminderStatus;
  }
  static bool exporting(const SettingsScreen* page) { return page->_state.exporting; }
  static bool deleting(const SettingsScreen* page) { return page->_state.deleting; }
  // A row the page has not registered gives null here, and the lookup does not insert it.
  static SettingsTile* row(const SettingsScreen* page, Row row) { return page->_rows.value(row); }
  static LetterheadSheet* letterhead(const SettingsScreen* page) { return page->_letterhead; }
  // Finds the menu as a descendant of the button, so this is null unless the menu is parented
  // there.
  static QMenu* accountMenu(const SettingsScreen* page) { return page->_accountMenuButton->findChild<QMenu*>(); }

  static QCoro::Task<> load(SettingsScreen* page) { return page->_load(); }
  static QCoro::Task<> pickLanguage(SettingsScreen* page) { return page->_pickLanguage(); }
  static QCoro::Task<> pickFontSize(SettingsScreen* page) { return page->_pickFontSize(); }
  static QCoro::Task<> pickReminderLead(SettingsScreen* page) { return page->_pickReminderLead(); }
  static QCoro::Task<> letterheadSheet(SettingsScreen* page) { return page->_letterheadSheet(); }
  static QCoro::Task<> editBrandLine(SettingsScreen* page) { return page->_editBrandLine(); }
  static QCoro::Task<> deleteAccount(SettingsScreen* page) { return page->_deleteAccount(); }
  static QCoro::Task<> exportData(SettingsScreen* page) { return page->_exportData(); }
};
