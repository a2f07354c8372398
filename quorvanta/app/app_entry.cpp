// The application library's exported entry point, which the engine runs from its event loop.
#include "app/quorvanta_app.h"
#include "core/async.h"
#include "engine/engine.h"

#ifdef _WIN32
#define QV_APP_EXPORT __declspec(dllexport)
#else
#define QV_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QV_APP_EXPORT void quorvanta_app_main(engine::AppHost* host) {
  spawn(quorvantaMain(host));
}
