#pragma once
// The tests' way into the minutes editor: the minutes as edited so far, whether a save is on its
// way, and the Save button in its bar.

#include "features/meeting/edit/edit_minutes_screen.h"
#include "ui/buttons.h"

class EditMinutesScreenTestPeer {
 public:
  static const MinutesDraft& draft(const EditMinutesScreen* screen) { return screen->_state.draft; }
  static bool saving(const EditMinutesScreen* screen) { return screen->_state.saving; }
  static ui::Button* saveButton(const EditMinutesScreen* screen) { return screen->_saveButton; }
};
