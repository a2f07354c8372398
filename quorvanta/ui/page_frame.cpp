/*
 * Builds the common layouts of pages: a bar above a stacked body of limited width, a centred
 * button row, scrolling content, and a waiting or error view. The frame functions install the
 * layout on the page and hand back its parts, so a caller fills the body and can append rows below
 * it. statusPage and showStatus work as a pair, linked only by the label they are given.
 */
#include "ui/page_frame.h"
#include "ui/metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/navigator.h"
#include "ui/overlay.h"
#include "ui/progress.h"
#include "ui/refresh_area.h"

namespace m = ui::metrics;

namespace ui {

namespace {

PageFrame frameWith(Page* page, AppBar* bar, int maxWidth) {
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(m::noMargins);
  outer->setSpacing(m::none);
  outer->addWidget(bar);

  // The body is alone in its row, so width beyond its maximum is split evenly: a 1000 px page with
  // maxWidth 600 leaves 200 px on each side.
  auto* body = new QStackedWidget;
  body->setMaximumWidth(maxWidth);
  auto* centre = new QHBoxLayout;
  centre->addWidget(body);
  outer->addLayout(centre, 1);
  return {outer, bar, body};
}

}  // namespace

PageFrame pageFrame(Page* page, const QString& title, const QString& backName, int maxWidth) {
  auto* bar = new AppBar(title);
  bar->setBack(page, backName);
  return frameWith(page, bar, maxWidth);
}

PageFrame pageFrame(Page* page, const QString& title, const QString& backName, int maxWidth,
                    std::function<void()> onBack) {
  auto* bar = new AppBar(title);
  // The arrow and the shortcut each hold their own copy of onBack, so state captured by value is
  // not shared between them. It must not be empty, as calling an empty std::function throws.
  QObject::connect(bar->setLeading(Icon::ArrowBack, backName), &QAbstractButton::clicked, page, onBack);
  addBackShortcut(page, onBack);
  return frameWith(page, bar, maxWidth);
}

void addBackShortcut(QWidget* page, std::function<void()> onBack) {
  // The page's one Escape, under the name the bar's own back arrow gives it.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
  escape->setObjectName(QStringLiteral("qvBackShortcut"));
  QObject::connect(escape, &QShortcut::activated, page, [page, onBack = std::move(onBack)] {
    // An open layer takes Escape first. One that is not dismissible still uses up the key, so the
    // page never goes back underneath it.
    if (Overlay* top = Overlay::topmost(page->window())) {
      if (top->isDismissible()) top->dismiss();
      return;
    }
    onBack();
  });
}

// Expects the outer layout of a frame: the body there has the stretch, so this row keeps its own
// height at the foot.
void addFabRow(QVBoxLayout* outer, Button* fab) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(m::sides(m::pagePadding, m::pageTop, m::fabMargin));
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

// Call only once the label is in its page, since the ring is found through the label's parent. An
// error holding an empty string still counts as one and hides the ring.
void showStatus(QLabel* text, const std::optional<QString>& error) {
  text->setText(error.value_or(QString()));
  text->setVisible(bool(error));
  // The page's own ring, beside the text: not one of the rings of what holds the page.
  if (auto* ring = text->parentWidget()->findChild<ProgressRing*>(QString(), Qt::FindDirectChildrenOnly))
    ring->setVisible(!error);
}

QWidget* centredColumn(QWidget* content, int maxWidth) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(m::noMargins);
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
  // Content whose minimum width exceeds the viewport is cut off with no bar to reach it, so it
  // must be able to shrink.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(centredColumn(content, maxWidth));
  return scroll;
}

}  // namespace ui
