/*
 * Stateless forwarders read the row pointers and start the coroutines straight on the sheet they
 * are handed, so a test can click a row or run its step without the other.
 */
#pragma once
// The tests' way into the letterhead sheet: its four rows and the steps that they start.

#include "features/settings/letterhead.h"

class LetterheadSheetTestPeer {
 public:
  static SettingsTile* companyRow(const LetterheadSheet* sheet) { return sheet->_company; }
  static SettingsTile* logoRow(const LetterheadSheet* sheet) { return sheet->_logo; }
  static SettingsTile* colorRow(const LetterheadSheet* sheet) { return sheet->_color; }
  static SettingsTile* footerRow(const LetterheadSheet* sheet) { return sheet->_footer; }

  // The task goes back to the caller unawaited, so the caller decides how to wait for it.
  static QCoro::Task<> editCompanyName(LetterheadSheet* sheet) { return sheet->_editCompanyName(); }
  static QCoro::Task<> uploadLogo(LetterheadSheet* sheet) { return sheet->_uploadLogo(); }
  static QCoro::Task<> removeLogo(LetterheadSheet* sheet) { return sheet->_removeLogo(); }
  static QCoro::Task<> colorFromWebsite(LetterheadSheet* sheet) { return sheet->_colorFromWebsite(); }
};
