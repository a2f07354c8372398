/*
 * Builds a bottom sheet with a title, four points and a closing button, then waits until it
 * closes. Nothing is stored or returned, so a caller that wants to show it once must remember that
 * itself.
 */
#include "features/settings/privacy_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/notice_sheet.h"

namespace m = ui::metrics;

namespace {

constexpr int kBulletGap = 14;  // a bullet's icon and the texts beside it

}  // namespace

QCoro::Task<> showPrivacySheet(QWidget* anchor) {
  // Without an anchor the task completes at once and shows nothing.
  if (!anchor) co_return;
  const auto t = l10n(anchor);
  const ui::Scheme& s = ui::Theme::scheme();
  struct Point {
    ui::Icon icon;
    QString title, body;
  };
  const Point points[] = {
      {ui::Icon::Person, t->privacyPoint1Title(), t->privacyPoint1Body()},
      {ui::Icon::CheckCircle, t->privacyPoint2Title(), t->privacyPoint2Body()},
      {ui::Icon::Delete, t->privacyPoint3Title(), t->privacyPoint3Body()},
      {ui::Icon::Logout, t->privacyPoint4Title(), t->privacyPoint4Body()},
  };
  auto* content = new QWidget;
  QVBoxLayout* column = ui::sheetColumn(content, m::sheetPadding, m::leadingGap);
  column->addWidget(ui::wrapped(t->privacySheetTitle(), ui::TextStyle::TitleLarge, m::extraBold));
  for (const Point& point : points) {
    auto* line = new QHBoxLayout;
    line->setSpacing(kBulletGap);
    // Aligned to the top so that the icon stays beside the title when the body wraps over several
    // lines.
    line->addWidget(ui::iconLabel(point.icon, s.accent(), m::iconSize), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(m::lineGap);
    texts->addWidget(ui::wrapped(point.title, ui::TextStyle::TitleSmall, m::bold));
    QLabel* body = ui::wrapped(point.body, ui::TextStyle::BodyMedium);
    ui::setTextColor(body, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(body);
    // The stretch gives the texts all the width the icon leaves.
    line->addLayout(texts, 1);
    column->addLayout(line);
  }
  // Created before the button, which needs the sheet it belongs to; the finished content is handed
  // over afterwards.
  auto* sheet = new ui::BottomSheet(anchor);
  column->addWidget(ui::gotItButton(t->gotIt(), sheet));
  sheet->setContent(content);
  co_await sheet->exec();
}
