/*
 * Hands the engine an empty plugin object; a reference that yields no registrar is ignored without
 * an error.
 */
#include "core_bridge/core_bridge.h"

#include <memory>

namespace {
class CoreBridgePlugin : public engine::Plugin {};
}  // namespace

extern "C" void CoreBridgePluginRegisterWithRegistrar(EnginePluginRegistrarRef ref) {
  if (auto* registrar = engine::PluginRegistrar::FromRef(ref))
    registrar->AddPlugin(std::make_unique<CoreBridgePlugin>());
}
