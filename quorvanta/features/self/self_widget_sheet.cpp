/*
 * Builds the localized promotion sheet and awaits it, returning at once when there is no anchor
 * widget.
 */
#include "features/self/self_widget_sheet.h"

#include "l10n/l10n.h"
#include "ui/notice_sheet.h"

QCoro::Task<> showSelfWidgetSheet(QWidget* anchor) {
  if (!anchor) co_return;
  const auto t = l10n(anchor);
  co_await ui::showPromoSheet(anchor, ui::Icon::SelfImprovement, t->selfWidgetPromoTitle(), t->selfWidgetPromoIos(),
                              t->gotIt());
}
