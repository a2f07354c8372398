#pragma once
// Where the meeting screen's actions reach beyond the screen: the system's share sheet, the
// recorder, the sign-in sheet and the store's review prompt. Tests put recorders in their place.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "features/recording/recording_screen.h"
#include "platform/share.h"

class Navigator;
class QWidget;

namespace meeting_hooks {

// Hands a text or files with a subject to the share sheet; fails when the hand-over failed.
extern std::function<QCoro::Task<>(QWidget* anchor, ShareRequest request)> share;
// Opens the recorder as a full page and answers how it closed.
extern std::function<QCoro::Task<RecordingOutcome>(Navigator* navigator, RecordingScreenOptions options)> record;
// The sign-in sheet with a reason; completes when it closes.
extern std::function<QCoro::Task<>(QWidget* anchor, QString reason)> signIn;
// The store's review prompt: whether this platform offers it, and asking for it. This desktop
// program has none, so it is never available.
extern std::function<QCoro::Task<bool>()> reviewAvailable;
extern std::function<QCoro::Task<>()> requestReview;

}  // namespace meeting_hooks
