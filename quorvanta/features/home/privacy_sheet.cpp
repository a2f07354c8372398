/*
 * Builds a bottom sheet of four points, each with an icon, a title and a body, and waits until it
 * closes. The layout and labels come from the helpers that the small sheets share. The texts are
 * looked up through the anchor, so nothing happens without one.
 */
#include "features/home/privacy_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/home/sheet_parts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

QCoro::Task<> showPrivacySheet(QWidget* anchor) {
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
  QVBoxLayout* column = sheetColumn(content, 20, 16);
  column->addWidget(wrapped(t->privacySheetTitle(), ui::TextStyle::TitleLarge, 800));
  for (const Point& point : points) {
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    // Top alignment keeps the icon level with the title when the body wraps over several lines;
    // the texts take the rest of the width through their stretch of 1.
    line->addWidget(iconLabel(point.icon, s.accent(), kSheetLineIcon), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(point.title, ui::TextStyle::TitleSmall, 700));
    QLabel* body = wrapped(point.body, ui::TextStyle::BodyMedium);
    ui::setTextColor(body, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(body);
    line->addLayout(texts, 1);
    column->addLayout(line);
  }
  auto* sheet = new ui::BottomSheet(anchor);
  // The button closes the sheet, so the sheet has to exist before the column can be finished.
  column->addWidget(gotItButton(*t, sheet));
  sheet->setContent(content);
  co_await sheet->exec();
}
