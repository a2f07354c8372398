#include "features/home/home_screen.h"

#include <QVBoxLayout>

#include "ui/kit.h"

HomeScreen::HomeScreen(QStringList pendingLinks, QWidget* parent)
    : QWidget(parent), _pendingLinks(std::move(pendingLinks)) {
  // Until the home screen proper exists: the app bar alone.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ui::AppBar(QStringLiteral("Quorvanta")));
  column->addStretch();
}
