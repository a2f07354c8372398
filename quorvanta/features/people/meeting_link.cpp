/*
 * Keeps one application-wide opener in a function-local static, constructed on first use. Where
 * assertions are compiled out, openMeetingPage() without an opener completes and opens nothing.
 */
#include "features/people/meeting_link.h"

#include <utility>

namespace {

MeetingOpener& opener() {
  static MeetingOpener way;
  return way;
}

}  // namespace

void setMeetingOpener(MeetingOpener way) { opener() = std::move(way); }

QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId) {
  Q_ASSERT_X(opener(), "openMeetingPage", "the application sets the way to a meeting's page at start");
  if (opener()) co_await opener()(navigator, std::move(meetingId));
}
