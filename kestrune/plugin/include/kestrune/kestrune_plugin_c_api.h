#pragma once
// The capture plugin's one exported entry: the host registers the plugin with it once, on the
// platform thread, at start-up.

#include "engine/plugin_registrar.h"

#if defined(_WIN32)
#  if defined(KESTRUNE_PLUGIN_BUILDING)
#    define KESTRUNE_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define KESTRUNE_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define KESTRUNE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KESTRUNE_PLUGIN_EXPORT void KestrunePluginCApiRegisterWithRegistrar(
    EnginePluginRegistrarRef registrar);
