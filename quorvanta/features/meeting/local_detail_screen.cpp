#include "features/meeting/local_detail_screen.h"

#include "l10n/l10n.h"
#include "ui/navigator.h"
#include "ui/placeholder_page.h"

QCoro::Task<bool> openLocalDetailScreen(Navigator* navigator, QJsonObject meeting) {
  // Until the screen is built: a page with the meeting's title.
  const QString title = meeting.value(QStringLiteral("title")).toString();
  const QVariant result =
      co_await navigator->push(ui::placeholderPage(title.isEmpty() ? l10n(navigator)->meetingFallbackTitle() : title));
  co_return result.toBool();
}
