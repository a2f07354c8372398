#include "features/tasks/tasks_screen.h"

#include "l10n/l10n.h"
#include "ui/navigator.h"
#include "ui/placeholder_page.h"

QCoro::Task<> openTasksScreen(Navigator* navigator) {
  // Until the screen is built: a page with its title.
  co_await navigator->push(ui::placeholderPage(l10n(navigator)->tasksFromAllMeetings()));
}
