#pragma once
// The audio recorder: registered with the engine and never called; the application records
// through the capture plugin. It opens no channel, so any call to it is answered "no handler".

#include "common/plugin_export.h"
#include "engine/plugin_registrar.h"

extern "C" {
// Registers the plugin (registrar name "AudioRecorderPlugin").
QV_PLUGIN_EXPORT void AudioRecorderPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
}
