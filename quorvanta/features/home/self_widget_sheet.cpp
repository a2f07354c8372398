/*
 * Shows the shared widget promotion with its own icon and texts, and nothing without an anchor.
 */
#include "features/home/self_widget_sheet.h"

#include "features/home/widget_promo_sheet.h"
#include "l10n/l10n.h"

QCoro::Task<> showSelfWidgetSheet(QWidget* anchor) {
  if (!anchor) co_return;
  const auto t = l10n(anchor);
  co_await showWidgetPromo(anchor, ui::Icon::SelfImprovement, t->selfWidgetPromoTitle(), t->selfWidgetPromoIos());
}
