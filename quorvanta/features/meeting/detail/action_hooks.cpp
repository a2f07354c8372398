/*
 * Holds the meeting page's outward actions as replaceable function objects, so that a caller
 * reaches sharing, recording and sign-in through a variable that can be assigned anew. Each one
 * starts with a working default.
 */
#include "features/meeting/detail/action_hooks.h"

#include "features/auth/sign_in_sheet.h"
#include "features/share/share_chooser_sheet.h"

namespace meeting_hooks {

std::function<QCoro::Task<>(QWidget*, ShareRequest)> share = [](QWidget* anchor,
                                                                ShareRequest request) -> QCoro::Task<> {
  co_await openShareChooser(anchor, std::move(request));
};

std::function<QCoro::Task<RecordingOutcome>(Navigator*, RecordingScreenOptions)> record =
    [](Navigator* navigator, RecordingScreenOptions options) { return openRecordingScreen(navigator, options); };

std::function<QCoro::Task<>(QWidget*, QString)> signIn = [](QWidget* anchor, QString reason) -> QCoro::Task<> {
  co_await showSignInSheet(anchor, reason);
};

// By default no review is available, and the request below completes without doing anything.
std::function<QCoro::Task<bool>()> reviewAvailable = []() -> QCoro::Task<bool> { co_return false; };

std::function<QCoro::Task<>()> requestReview = []() -> QCoro::Task<> { co_return; };

}  // namespace meeting_hooks
