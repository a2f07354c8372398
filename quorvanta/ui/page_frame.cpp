#include "ui/page_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/navigator.h"
#include "ui/progress.h"
#include "ui/refresh_area.h"

namespace ui {

PageFrame pageFrame(Page* page, const QString& title, const QString& backName, int maxWidth,
                    std::function<void()> onBack) {
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new AppBar(title);
  bar->setBack(page, backName, std::move(onBack));
  outer->addWidget(bar);

  auto* body = new QStackedWidget;
  body->setMaximumWidth(maxWidth);
  auto* centre = new QHBoxLayout;
  centre->addWidget(body);
  outer->addLayout(centre, 1);
  return {outer, bar, body};
}

void addFabRow(QVBoxLayout* outer, Button* fab) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 8, 16, 16);
  row->addStretch();
  row->addWidget(fab);
  row->addStretch();
  outer->addLayout(row);
}

RefreshArea* scrolledRefreshArea(QWidget* content, std::function<QCoro::Task<>()> onRefresh) {
  auto* scroll = new QScrollArea;
  scroll->setFocusPolicy(Qt::NoFocus);  // the rows are the stops; the area scrolls to the focused one
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  auto* area = new RefreshArea(scroll);
  area->setOnRefresh(std::move(onRefresh));
  return area;
}

QWidget* statusPage(QLabel* text) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addStretch();
  column->addWidget(new ProgressRing, 0, Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch();
  return page;
}

QWidget* centredColumn(QWidget* content, int maxWidth) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  // The column takes the width up to its maximum; the two spacers share what is left.
  content->setMaximumWidth(maxWidth);
  row->addStretch(1);
  row->addWidget(content, 1000);
  row->addStretch(1);
  return holder;
}

QScrollArea* centredScroll(QWidget* content, int maxWidth) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(centredColumn(content, maxWidth));
  return scroll;
}

}  // namespace ui
