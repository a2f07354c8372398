#pragma once
// The frame that list pages share: the app bar with a back arrow on top, a stack of bodies (ring,
// message, content …) in a centred column, and optionally a floating button centred beneath.
//
//   const ui::PageFrame frame = ui::pageFrame(this, texts->menuTeams(), backButtonTooltip(*texts),
//                                             ui::metrics::formColumn);
//   frame.body->addWidget(ui::scrolledRefreshArea(content, reload));
//   ui::addFabRow(frame.outer, fab);

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "ui/metrics.h"

class Page;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace ui {

class AppBar;
class Button;
class RefreshArea;

struct PageFrame {
  QVBoxLayout* outer;
  AppBar* bar;
  QStackedWidget* body;
};

// Lays out `page` with an app bar titled `title` (its back arrow closes the page) and an empty
// body stack at most `maxWidth` wide.
PageFrame pageFrame(Page* page, const QString& title, const QString& backName, int maxWidth);
// The same frame for a page that may ask before it is left: its back arrow and Escape run
// `onBack` instead of closing the page (a layer open over the page still takes Escape first).
PageFrame pageFrame(Page* page, const QString& title, const QString& backName, int maxWidth,
                    std::function<void()> onBack);
// The page's one Escape, for a page whose bar has a leading button of its own: runs `onBack`
// wherever the focus is on the page (a layer open over the page still takes Escape first).
void addBackShortcut(QWidget* page, std::function<void()> onBack);

// A floating button centred under the body.
void addFabRow(QVBoxLayout* outer, Button* fab);

// `content` in a frameless scroll area that a pull (or F5) refreshes with `onRefresh`.
RefreshArea* scrolledRefreshArea(QWidget* content, std::function<QCoro::Task<>()> onRefresh);

// A holder that keeps `content` in a centred column at most `maxWidth` wide.
QWidget* centredColumn(QWidget* content, int maxWidth = metrics::formColumn);
// A frameless scroll area (no sideways scrolling) whose content sits in a centred column at most
// `maxWidth` wide.
QScrollArea* centredScroll(QWidget* content, int maxWidth = metrics::formColumn);

// A ring above `text` (centred, wrapped), for a page that waits for its first answer or shows
// why it has none.
QWidget* statusPage(QLabel* text);
// The status page of `text` waits (the ring turns, no text) or, given an error, shows it alone.
void showStatus(QLabel* text, const std::optional<QString>& error);

}  // namespace ui
