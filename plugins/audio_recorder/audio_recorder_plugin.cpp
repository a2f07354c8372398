/*
 * Hands the engine an empty plugin object, so registration succeeds while no call handler is set
 * up.
 */
#include "audio_recorder/audio_recorder_plugin.h"

#include <memory>

namespace {
class AudioRecorderPlugin : public engine::Plugin {};
}  // namespace

extern "C" void AudioRecorderPluginRegisterWithRegistrar(EnginePluginRegistrarRef ref) {
  if (auto* registrar = engine::PluginRegistrar::FromRef(ref))
    registrar->AddPlugin(std::make_unique<AudioRecorderPlugin>());
}
