/*
 * Owns the plugins registered under one name, and derives the paths of a project's files from its
 * data folder.
 */
#include "engine/plugin_registrar.h"
#include "engine/engine.h"

namespace engine {

PluginRegistrar::PluginRegistrar(std::string name, BinaryMessenger* messenger, TaskRunner* platform)
    : name_(std::move(name)), messenger_(messenger), platform_(platform) {}

// The explicit loop fixes the order, which the vector's own destructor doesn't promise.
PluginRegistrar::~PluginRegistrar() {
  // Plugins go in reverse order of registration.
  while (!plugins_.empty()) plugins_.pop_back();
}

void PluginRegistrar::AddPlugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }

EngineProject EngineProject::FromDataFolder(const std::string& dataFolder) {
  EngineProject project;
  std::string base = dataFolder;
  // An empty folder gets no slash, so the paths stay relative ("assets", not "/assets").
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  project.assetsPath = base + "assets";
  project.icuDataPath = base + "icudtl.dat";
#ifdef _WIN32
  project.appLibraryPath = base + "app.dll";
#else
  project.appLibraryPath = base + "app.so";
#endif
  return project;
}

}  // namespace engine
