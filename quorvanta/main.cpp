/*
 * Installs the engine's messenger, then gives the host a widget whose navigator fills it edge to
 * edge and starts on a page holding a bold title.
 */
#include "main.h"

#include <QLabel>
#include <QVBoxLayout>

#include "engine/engine.h"
#include "navigation.h"
#include "platform/channels.h"

QuorvantaApp::QuorvantaApp(QWidget* parent) : QWidget(parent), _navigator(new Navigator(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_navigator);

  // The home page until the home screen exists: the app bar alone.
  auto* home = new QWidget;
  auto* homeLayout = new QVBoxLayout(home);
  auto* title = new QLabel(QStringLiteral("Quorvanta"));
  title->setTextFormat(Qt::PlainText);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  title->setFont(font);
  homeLayout->addWidget(title);
  homeLayout->addStretch();
  _navigator->setRoot(home);
}

void quorvantaMain(engine::AppHost* host) {
  // Set before any widget exists: a channel call made without a messenger is answered noHandler at
  // once.
  setAppMessenger(host->messenger());
  host->setRootComponent(new QuorvantaApp);
}
