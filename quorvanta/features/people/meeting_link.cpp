#include "features/people/meeting_link.h"

QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId) {
  // The meeting page is not part of this build yet: nothing opens.
  Q_UNUSED(navigator);
  Q_UNUSED(meetingId);
  co_return;
}
