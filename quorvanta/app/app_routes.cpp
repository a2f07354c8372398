/*
 * Fills a Routes value with lambdas that pass each request on to the function opening that screen
 * or sheet. Arguments arrive by value and are moved along, and the opener's task is returned or
 * awaited. Only signedOut captures anything, namely the gate.
 */
#include "app/app_routes.h"

#include <QPointer>

#include "app/root_gate.h"
#include "core/async.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/home_drafts.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/detail/local_detail_screen.h"
#include "features/meeting/edit/glossary_sheet.h"
#include "features/people/people_screen.h"
#include "features/recording/recording_screen.h"
#include "features/settings/settings_screen.h"
#include "features/share/share_chooser_sheet.h"

Routes appRoutes(RootGate* gate) {
  Routes routes;
  routes.openMeeting = [](Navigator* navigator, QString meetingId, std::optional<TaskFocus> focus) {
    return openDetailScreen(navigator, std::move(meetingId), std::move(focus));
  };
  // As a coroutine it finishes when the awaited screen task does, and passes on no result. It
  // captures nothing, so while suspended it needs only its parameters, which live in the
  // coroutine's frame.
  routes.openLocalMeeting = [](Navigator* navigator, QJsonObject meeting) -> QCoro::Task<> {
    co_await openLocalDetailScreen(navigator, std::move(meeting));
  };
  routes.openSettings = [](Navigator* navigator) { return openSettingsScreen(navigator); };
  routes.openPeople = [](Navigator* navigator) { return openPeopleScreen(navigator); };
  routes.openGlossary = [](QWidget* anchor, QStringList terms) { return showGlossarySheet(anchor, std::move(terms)); };
  routes.record = [](Navigator* navigator, RecordingScreenOptions options) {
    return openRecordingScreen(navigator, std::move(options));
  };
  routes.signIn = [](QWidget* anchor, QString reason) -> QCoro::Task<> {
    co_await showSignInSheet(anchor, std::move(reason));
  };
  routes.share = [](QWidget* anchor, ShareRequest request) { return openShareChooser(anchor, std::move(request)); };
  // This desktop program has no store to ask for a review.
  routes.reviewAvailable = []() -> QCoro::Task<bool> { co_return false; };
  // Finishes at once, so awaiting it does no harm.
  routes.requestReview = []() -> QCoro::Task<> { co_return; };
  // QPointer turns null when the gate is destroyed, so a later sign-out does nothing instead of
  // calling through a dangling pointer.
  routes.signedOut = [gate = QPointer<RootGate>(gate)] {
    if (gate) gate->_onSignedOut();
  };
  routes.sendDrafts = [](QWidget* anchor, QStringList drafts) { return sendDraftsNow(anchor, std::move(drafts)); };
  return routes;
}
