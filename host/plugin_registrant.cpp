/*
 * Hands each native plugin built into the program a registrar of its own, fetched from the engine
 * under that plugin's name. One QV_HAS_ macro guards both a plugin's declaration and its call, so
 * a build without the plugin neither names nor links its entry point.
 */
#include "plugin_registrant.h"

extern "C" {
#ifdef QV_HAS_DEEP_LINKS_PLUGIN
// With C linkage the symbol carries no parameter types, so the linker does not notice if a
// plugin's definition takes something else.
void DeepLinksPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
#ifdef QV_HAS_CORE_BRIDGE
void CoreBridgePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
#ifdef QV_HAS_TIME_ZONE_PLUGIN
void TimeZonePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
#ifdef QV_HAS_AUDIO_RECORDER_PLUGIN
void AudioRecorderPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
#ifdef QV_HAS_SHARE_PLUGIN
void SharePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
#ifdef QV_HAS_KESTRUNE_PLUGIN
void KestrunePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
#ifdef QV_HAS_URL_LAUNCHER_PLUGIN
void UrlLauncherPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
#endif
}

// With no macro defined the body is empty, hence maybe_unused; otherwise the engine is
// dereferenced unchecked and must not be null. RunHost checks it before calling.
void RegisterAllPlugins([[maybe_unused]] engine::Engine* engine) {
#ifdef QV_HAS_DEEP_LINKS_PLUGIN
  DeepLinksPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("DeepLinksPlugin"));
#endif
#ifdef QV_HAS_CORE_BRIDGE
  CoreBridgePluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("CoreBridgePlugin"));
#endif
#ifdef QV_HAS_TIME_ZONE_PLUGIN
  TimeZonePluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("TimeZonePlugin"));
#endif
#ifdef QV_HAS_AUDIO_RECORDER_PLUGIN
  AudioRecorderPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("AudioRecorderPlugin"));
#endif
#ifdef QV_HAS_SHARE_PLUGIN
  SharePluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("SharePlugin"));
#endif
#ifdef QV_HAS_KESTRUNE_PLUGIN
  KestrunePluginCApiRegisterWithRegistrar(engine->GetRegistrarForPlugin("KestrunePluginCApi"));
#endif
#ifdef QV_HAS_URL_LAUNCHER_PLUGIN
  UrlLauncherPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("UrlLauncherPlugin"));
#endif
}
