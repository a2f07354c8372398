#include "features/meeting/detail_actions.h"

#include "features/meeting/detail_host.h"

// Placeholders until the actions are built: each does nothing.
namespace detail_actions {

QCoro::Task<> openAskSheet(DetailHost*) { co_return; }
QCoro::Task<> toggleBookmark(DetailHost*) { co_return; }
QCoro::Task<> openShareSheet(DetailHost*) { co_return; }
QCoro::Task<> showVibe(DetailHost*) { co_return; }
QCoro::Task<> confirmDeleteAudio(DetailHost*) { co_return; }
QCoro::Task<> maybeRequestReview(DetailHost*) { co_return; }
QCoro::Task<> recordFollowUp(DetailHost*) { co_return; }

}  // namespace detail_actions
