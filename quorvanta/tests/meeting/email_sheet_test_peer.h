#pragma once
// The tests' way into the sheet that collects the attendees' addresses: its heading, its line
// under the heading and its send button.

#include <QLabel>

#include "features/meeting/share/email_sheet.h"
#include "ui/buttons.h"

class CollectEmailsSheetTestPeer {
 public:
  static QLabel* heading(const CollectEmailsSheet* sheet) { return sheet->_heading; }
  static QLabel* line(const CollectEmailsSheet* sheet) { return sheet->_line; }
  static ui::Button* send(const CollectEmailsSheet* sheet) { return sheet->_send; }
};
