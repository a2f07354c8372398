#include "features/meeting/detail_screen.h"

#include "l10n/l10n.h"
#include "ui/navigator.h"
#include "ui/placeholder_page.h"

QCoro::Task<> openDetailScreen(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focusTask) {
  // Until the screen is built: a page with its title.
  Q_UNUSED(meetingId);
  Q_UNUSED(focusTask);
  co_await navigator->push(ui::placeholderPage(l10n(navigator)->meetingFallbackTitle()));
}
