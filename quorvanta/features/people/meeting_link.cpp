#include "features/people/meeting_link.h"

#include "features/meeting/detail_screen.h"

QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId) {
  co_await openDetailScreen(navigator, std::move(meetingId));
}
