#pragma once
// The meeting screen's actions that live outside its core: the ask sheet, bookmark, sharing,
// the more menu, the prompts and the follow-up recording. Each reports its own failures.

#include <qcoro/qcorotask.h>

class DetailHost;

namespace detail_actions {

// App-bar actions.
QCoro::Task<> openAskSheet(DetailHost* host);
QCoro::Task<> toggleBookmark(DetailHost* host);
QCoro::Task<> openShareSheet(DetailHost* host);
// More menu.
QCoro::Task<> showVibe(DetailHost* host);
QCoro::Task<> confirmDeleteAudio(DetailHost* host);
// Started without waiting once the meeting list has arrived.
QCoro::Task<> maybeRequestReview(DetailHost* host);
// The minutes tab's follow-up button.
QCoro::Task<> recordFollowUp(DetailHost* host);

}  // namespace detail_actions
