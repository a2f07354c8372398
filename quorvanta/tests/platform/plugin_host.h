/*
 * Lets tests register plugins against a working messenger and see which names were asked for.
 * Constructing TestEngine makes its messenger the app-wide one and resets the deep-link singleton;
 * destroying it clears both, so two engines must not overlap. Messenger and registrars share one
 * runner.
 */
#pragma once
// A messenger on the Qt event loop, installed as the app's messenger, and an engine whose
// registrars use it: what the app's facades reach in these tests.

#include <QCoreApplication>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/channels.h"
#include "platform/deep_links.h"

namespace platformtest {

class QtRunner : public engine::TaskRunner {
 public:
  void Post(std::function<void()> task) override {
    // Queued, so the task runs on a later turn of the event loop and not inside Post; the
    // application object must already exist.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }
};

class TestEngine : public engine::Engine {
 public:
  TestEngine() {
    setAppMessenger(messenger_.get());
    DeepLinks::instance()->resetForTest();
  }
  ~TestEngine() override {
    // Newest first: registrars made as A, B go as B, A, while the messenger they were given is
    // still alive and installed.
    while (!order_.empty()) {
      registrars_.erase(order_.back());
      order_.pop_back();
    }
    setAppMessenger(nullptr);
    DeepLinks::instance()->resetForTest();
  }

  EnginePluginRegistrarRef GetRegistrarForPlugin(const std::string& name) override {
    // Repeated requests are recorded too, including those made through registrar().
    names.push_back(name);
    auto& slot = registrars_[name];
    if (!slot) {
      slot = std::make_unique<engine::PluginRegistrar>(name, messenger_.get(), &runner_);
      order_.push_back(name);
    }
    return slot->ref();
  }
  void SetNextFrameCallback(std::function<void()>) override {}
  void ReloadSystemFonts() override {}
  void PostToPlatformThread(std::function<void()> task) override { runner_.Post(std::move(task)); }
  engine::BinaryMessenger* messenger() override { return messenger_.get(); }

  engine::PluginRegistrar* registrar(const std::string& name) {
    return engine::PluginRegistrar::FromRef(GetRegistrarForPlugin(name));
  }

  std::vector<std::string> names;

 private:
  QtRunner runner_;
  // Must stay declared after runner_, whose address it takes.
  std::unique_ptr<engine::BinaryMessenger> messenger_ = engine::CreateMessenger(&runner_);
  std::map<std::string, std::unique_ptr<engine::PluginRegistrar>> registrars_;
  std::vector<std::string> order_;
};

}  // namespace platformtest
