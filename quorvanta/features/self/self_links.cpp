/*
 * Each function hands over to another feature's page or sheet; a null navigator ends the first two
 * at once, with false as the recorder's answer.
 */
#include "features/self/self_links.h"

#include "core/async.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/recording/recording_screen.h"
#include "features/self/self_widget_sheet.h"

QCoro::Task<> openNotePage(Navigator* navigator, QString meetingId) {
  if (navigator) co_await openDetailScreen(navigator, std::move(meetingId));
}

QCoro::Task<bool> recordSelfNote(Navigator* navigator) {
  if (!navigator) co_return false;
  RecordingScreenOptions options;
  options.selfMode = true;
  // Any outcome other than Saved answers false.
  co_return co_await openRecordingScreen(navigator, options) == RecordingOutcome::Saved;
}

void showSelfWidgetPromo(QWidget* anchor) { spawn(showSelfWidgetSheet(anchor)); }
