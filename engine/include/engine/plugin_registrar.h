#pragma once
// What a native plugin gets from the engine when the host registers it.

#include <memory>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"

// The opaque handle that crosses a plugin library's C registration entry.
typedef struct EnginePluginRegistrar* EnginePluginRegistrarRef;

namespace engine {

class TaskRunner;

class Plugin {
 public:
  virtual ~Plugin() = default;
};

class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, BinaryMessenger* messenger, TaskRunner* platform);
  ~PluginRegistrar();

  const std::string& name() const { return name_; }
  BinaryMessenger* messenger() const { return messenger_; }
  // Runs `task` on the platform thread; safe from any thread.
  TaskRunner* platformRunner() const { return platform_; }
  // The registrar keeps the plugin alive until the engine shuts down.
  void AddPlugin(std::unique_ptr<Plugin> plugin);

  EnginePluginRegistrarRef ref() { return reinterpret_cast<EnginePluginRegistrarRef>(this); }
  static PluginRegistrar* FromRef(EnginePluginRegistrarRef ref) { return reinterpret_cast<PluginRegistrar*>(ref); }

 private:
  std::string name_;
  BinaryMessenger* messenger_;
  TaskRunner* platform_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace engine
