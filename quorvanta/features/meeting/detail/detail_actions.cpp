#include "features/meeting/detail/detail_actions.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

#include "api/api.h"
#include "core/async.h"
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

QCoro::Task<> toggleBookmark(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  const bool value = !host->meeting().bookmarked;
  const auto setBookmarked = [host](bool on) {
    qv::Meeting meeting = host->meeting();
    if (meeting.raw.isEmpty()) return;  // not loaded yet
    meeting.bookmarked = on;
    host->setMeeting(meeting);
  };
  setBookmarked(value);
  try {
    co_await AppContext::of(page).api->meetings().patchMeeting(host->meetingId(), std::nullopt, value);
  } catch (const std::exception&) {
    // The star goes back without a word; this tap's change is undone.
    if (mounted(page)) setBookmarked(!value);
  }
}

QCoro::Task<> showVibe(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  // The reading takes a while; its failure is told in the window even after the screen closed.
  QPointer<QWidget> window = page->window();
  const auto t = l10n(page);
  qv::Vibe vibe;
  try {
    vibe = co_await AppContext::of(page).api->minutes().getVibe(host->meetingId());
  } catch (const std::exception& e) {
    if (window) ui::showMessage(window, errorText(e));
    co_return;
  }
  if (!mounted(page)) co_return;
  if (vibe.thin) {
    ui::showMessage(page, t->vibeTooShort());
    co_return;
  }
  auto* sheet = new ui::BottomSheet(page);
  sheet->setShowDragHandle(true);
  sheet->setContent(vibeContent(vibe, *t));
  co_await sheet->exec();
}

QCoro::Task<> confirmDeleteAudio(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  const auto t = l10n(page);
  if (!co_await ui::confirm(page, t->deleteRecordingTitle(), t->deleteRecordingBody(), t->delete_(), t->cancel(),
                            /*destructive=*/true))
    co_return;
  if (!mounted(page)) co_return;
  try {
    co_await AppContext::of(page).api->meetings().deleteAudio(host->meetingId());
  } catch (const std::exception&) {
    if (mounted(page)) ui::showMessage(page, t->couldNotDeleteRecording());
    co_return;
  }
  if (!mounted(page)) co_return;
  qv::Meeting meeting = host->meeting();
  if (!meeting.raw.isEmpty()) {
    meeting.hasAudio = false;
    host->setMeeting(meeting);
  }
  host->clearPlayingSegment();
  ui::showMessage(page, t->recordingDeletedKept());
}

QCoro::Task<> maybeRequestReview(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  try {
    int ready = 0;
    for (const qv::MeetingSummary& m : host->meetings().value_or(QList<qv::MeetingSummary>()))
      if (m.status == qv::MeetingStatus::Ready) ++ready;
    if (prefs::reviewRequested.get() || ready < 1 || !page) co_return;
    // The pause is the screen's own timer: closing the screen ends it, and this wait with it.
    auto* pause = new QTimer(page);
    pause->setSingleShot(true);
    pause->start(std::chrono::milliseconds(1500));
    co_await signalled(pause, &QTimer::timeout);
    if (!mounted(page)) co_return;
    pause->deleteLater();
    const Routes& routes = Routes::of(page);
    if (!co_await routes.reviewAvailable()) co_return;
    prefs::reviewRequested.set(true);
    co_await routes.requestReview();
  } catch (const std::exception&) {
    // A review prompt that fails is not worth a message.
  }
}

QCoro::Task<> recordFollowUp(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  const qv::Meeting meeting = host->meeting();
  RecordingScreenOptions options;
  options.parentId = host->meetingId();
  options.parentTitle = meeting.title;
  // The meeting's own minutes, never a translation on display.
  options.brief = lastTimeBrief(meeting.minutes, meeting.speakerNames);
  options.selfMode = false;
  const RecordingOutcome outcome = co_await Routes::of(page).record(host->navigator(), options);
  if (outcome == RecordingOutcome::Saved && mounted(page)) host->close();
}

}  // namespace detail_actions
