/*
 * Builds a column with an optional heading and one clickable card per action, in the list's order,
 * then waits on a result sheet. A card's click hands its action's value to the sheet, and that
 * becomes the answer.
 */
#include "features/tasks/task_actions_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit.h"

QCoro::Task<std::optional<QString>> openActionSheet(QWidget* anchor, QString heading, QList<ui::SheetAction> actions) {
  auto* sheet = new ui::ResultSheet<QString>(anchor);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(0);
  if (!heading.isEmpty()) {
    auto* title = ui::label(heading, ui::TextStyle::TitleMedium);
    ui::setTextStyle(title, ui::TextStyle::TitleMedium, 700);
    title->setWordWrap(true);
    title->setContentsMargins(20, 4, 20, 12);
    column->addWidget(title);
  }
  QWidget* first = nullptr;
  for (const ui::SheetAction& action : actions) {
    auto* row = new ui::Card(ui::Card::Variant::Filled);
    row->setColor(Qt::transparent);
    row->setRadius(0);
    row->setClickable(true);
    // Lets Tab and clicks focus the row, which the sheet's initial focus below relies on.
    row->setFocusPolicy(Qt::StrongFocus);
    row->setAccessibleName(action.title);
    row->setAccessibleDescription(action.subtitle);
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    const bool destructive = action.tone == ui::SheetAction::Tone::Destructive;
    const ui::Scheme& scheme = ui::Theme::scheme();
    // A destructive action colours both its icon and its title as an error; an accent one colours
    // only its icon.
    const QColor tint = destructive                                    ? scheme.error()
                        : action.tone == ui::SheetAction::Tone::Accent ? scheme.accent()
                                                                       : scheme.onSurfaceVariant();
    auto* icon = new QLabel;
    icon->setPixmap(ui::icon(action.icon, tint).pixmap(24, 24));
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = ui::label(action.title, ui::TextStyle::BodyLarge);
    if (destructive) ui::setTextColor(title, ui::ColorRole::Error);
    texts->addWidget(title);
    if (!action.subtitle.isEmpty()) {
      auto* subtitle = ui::label(action.subtitle, ui::TextStyle::BodyMedium);
      ui::setTextColor(subtitle, ui::ColorRole::OnSurfaceVariant);
      subtitle->setWordWrap(true);
      texts->addWidget(subtitle);
    }
    // The stretch of 1 gives the texts all the width the icon leaves, and the subtitle wraps
    // within it.
    line->addLayout(texts, 1);
    row->contentLayout()->addLayout(line);
    row->contentLayout()->setContentsMargins(20, 12, 20, 12);
    // The value is copied into the handler because the click comes after the loop's reference has
    // ended; with the sheet as context, the connection ends with it.
    QObject::connect(row, &ui::Card::clicked, sheet, [sheet, value = action.value] { sheet->done(value); });
    column->addWidget(row);
    if (!first) first = row;
  }
  sheet->setContent(content);
  // An empty action list leaves no first row, so no initial focus is set.
  if (first) sheet->setInitialFocus(first);
  co_return co_await sheet->exec();
}
