#include "features/meeting/detail/detail_actions.h"

#include <QJsonArray>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/meeting/detail/vibe_sheet.h"
#include "features/meeting/detail_host.h"
#include "features/recording/recording_screen.h"  // lastTimeBrief
#include "features/routes.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "store/pref_keys.h"
#include "ui/kit.h"

namespace detail_actions {

namespace {

// Each action is bound to the meeting's page (the host is no QObject): once the page has gone,
// nothing of it runs on. A request already sent still reaches the service.

BoundTask<> toggleBookmarkOn(QWidget* page, DetailHost* host) {
  const bool value = !host->meeting().bookmarked;
  const auto setBookmarked = [host](bool on) {
    qv::Meeting meeting = host->meeting();
    if (meeting.raw.isEmpty()) return;  // not loaded yet
    meeting.bookmarked = on;
    host->setMeeting(meeting);
  };
  setBookmarked(value);
  // The star goes back without a word when the change fails; this tap's change is undone.
  if (!co_await attempt<std::exception>(
          AppContext::of(page).api->meetings().patchMeeting(host->meetingId(), std::nullopt, value)))
    setBookmarked(!value);
}

// Bound to the window: the reading takes a while, and its failure is told there even after the
// meeting's page has closed.
BoundTask<std::optional<qv::Vibe>> readVibe(QWidget* window, Api& api, QString meetingId) {
  auto vibe = co_await attempt<std::exception>(api.minutes().getVibe(meetingId));
  if (!vibe) {
    ui::showMessage(window, errorText(vibe.error()));
    co_return std::nullopt;
  }
  co_return std::move(*vibe);
}

BoundTask<> showVibeOn(QWidget* page, DetailHost* host) {
  const auto t = l10n(page);
  const std::optional<qv::Vibe> vibe = co_await readVibe(page->window(), *AppContext::of(page).api, host->meetingId());
  if (!vibe) co_return;
  if (vibe->thin) {
    ui::showMessage(page, t->vibeTooShort());
    co_return;
  }
  auto* sheet = new ui::BottomSheet(page);
  sheet->setShowDragHandle(true);
  sheet->setContent(vibeContent(*vibe, *t));
  co_await sheet->exec();
}

BoundTask<> confirmDeleteAudioOn(QWidget* page, DetailHost* host) {
  const auto t = l10n(page);
  if (!co_await ui::confirm(page, t->deleteRecordingTitle(), t->deleteRecordingBody(), t->delete_(), t->cancel(),
                            /*destructive=*/true))
    co_return;
  if (!co_await attempt<std::exception>(AppContext::of(page).api->meetings().deleteAudio(host->meetingId()))) {
    ui::showMessage(page, t->couldNotDeleteRecording());
    co_return;
  }
  qv::Meeting meeting = host->meeting();
  if (!meeting.raw.isEmpty()) {
    meeting.hasAudio = false;
    host->setMeeting(meeting);
  }
  host->clearPlayingSegment();
  ui::showMessage(page, t->recordingDeletedKept());
}

BoundTask<> maybeRequestReviewOn(QWidget* page, DetailHost* host) {
  try {
    int ready = 0;
    for (const qv::MeetingSummary& m : host->meetings().value_or(QList<qv::MeetingSummary>()))
      if (m.status == qv::MeetingStatus::Ready) ++ready;
    if (prefs::reviewRequested.get() || ready < 1) co_return;
    // The pause is the screen's own timer: closing the screen ends it, and this wait with it.
    auto* pause = new QTimer(page);
    pause->setSingleShot(true);
    pause->start(std::chrono::milliseconds(1500));
    co_await signalled(pause, &QTimer::timeout);
    pause->deleteLater();
    const Routes& routes = Routes::of(page);
    if (!co_await routes.reviewAvailable()) co_return;
    prefs::reviewRequested.set(true);
    co_await routes.requestReview();
  } catch (const std::exception&) {
    // A review prompt that fails is not worth a message.
  }
}

BoundTask<> recordFollowUpOn(QWidget* page, DetailHost* host) {
  const qv::Meeting meeting = host->meeting();
  RecordingScreenOptions options;
  options.parentId = host->meetingId();
  options.parentTitle = meeting.title;
  // The meeting's own minutes, never a translation on display.
  options.brief = lastTimeBrief(meeting.minutes, meeting.speakerNames);
  options.selfMode = false;
  const RecordingOutcome outcome = co_await Routes::of(page).record(host->navigator(), options);
  if (outcome == RecordingOutcome::Saved) host->close();
}

}  // namespace

QCoro::Task<> toggleBookmark(DetailHost* host) { return toggleBookmarkOn(host->page(), host); }
QCoro::Task<> showVibe(DetailHost* host) { return showVibeOn(host->page(), host); }
QCoro::Task<> confirmDeleteAudio(DetailHost* host) { return confirmDeleteAudioOn(host->page(), host); }
QCoro::Task<> maybeRequestReview(DetailHost* host) { return maybeRequestReviewOn(host->page(), host); }
QCoro::Task<> recordFollowUp(DetailHost* host) { return recordFollowUpOn(host->page(), host); }

}  // namespace detail_actions
