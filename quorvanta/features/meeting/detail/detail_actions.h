#pragma once
// The meeting screen's actions that live beside it in detail/: bookmark, the more menu, the
// prompts and the follow-up recording. Each reports its own failures. The ask and share sheets
// open through their own folders (ask/ask_sheet.h, share/share_sheet.h).

#include <qcoro/qcorotask.h>

class DetailHost;

namespace detail_actions {

// App-bar action.
QCoro::Task<> toggleBookmark(DetailHost* host);
// More menu.
QCoro::Task<> showVibe(DetailHost* host);
QCoro::Task<> confirmDeleteAudio(DetailHost* host);
// Started without waiting once the meeting list has arrived.
QCoro::Task<> maybeRequestReview(DetailHost* host);
// The minutes tab's follow-up button.
QCoro::Task<> recordFollowUp(DetailHost* host);

}  // namespace detail_actions
