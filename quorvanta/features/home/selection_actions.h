#pragma once
// What the home screen's selection app bar does with the selected meetings: delete them, move
// them into a folder, or export them as one zip of PDF minutes handed to the share layer. The ids
// go to the service in the order they were selected.

#include <qcoro/qcorotask.h>

class HomeScreen;

// Asks first; then deletes one meeting after another (a failure of one is silent) and reloads.
QCoro::Task<> deleteSelectedMeetings(HomeScreen* home);
// Asks the folder (or none); then moves one meeting after another (failures are silent) and
// reloads.
QCoro::Task<> moveSelectedMeetings(HomeScreen* home);
// Downloads the zip once (a press while it runs does nothing) and shares it. A refused download
// shows its message and keeps the selection.
QCoro::Task<> exportSelectedMeetings(HomeScreen* home);

// Adds to the selection every meeting row between the row selected last and `row` (the pointer's
// Shift-click); with nothing selected yet it selects `row` alone.
void selectRowRange(HomeScreen* home, int row);
