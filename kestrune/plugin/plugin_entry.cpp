/*
 * Registers the plugin on the host's registrar with the real surroundings: the platform's audio
 * backend, the system clock and the default hooks.
 */
#include "capture/audio_backend.h"
#include "capture/kestrune_plugin.h"
#include "kestrune/kestrune_plugin_c_api.h"

void KestrunePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  kestrune::KestrunePlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar),
                                                  kestrune::CreatePlatformBackend(), kestrune::SystemClock(),
                                                  kestrune::DefaultPlatformHooks());
}
