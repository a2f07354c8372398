// The application library as the start-up benchmark loads it: the application's own entry point,
// with the home screen's cached list ending the process once it is on screen. It prints
// "cached-list <number of meetings>" first.

#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "app/quorvanta_app.h"
#include "core/async.h"
#include "engine/engine.h"
#include "features/home/home_screen.h"

extern "C" __attribute__((visibility("default"))) void quorvanta_app_main(engine::AppHost* host) {
  setCachedListShownHook([](HomeScreen* home, qsizetype meetings) {
    home->window()->repaint();
    std::printf("cached-list %lld\n", static_cast<long long>(meetings));
    std::fflush(stdout);
    std::_Exit(0);
  });
  spawn(quorvantaMain(host));
}
