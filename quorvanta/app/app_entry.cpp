// The application library's exported entry point, which the engine runs from its event loop.
#include "app/quorvanta_app.h"
#include "core/async.h"
#include "engine/engine.h"

extern "C" __attribute__((visibility("default"))) void quorvanta_app_main(engine::AppHost* host) {
  spawn(quorvantaMain(host));
}
