#pragma once
// The Linux program's window and message loop, offered by the engine so that the program itself
// needs no toolkit. (The Windows program has its own Win32 window and loop.)

#include <memory>
#include <string>

#include "engine/engine.h"

namespace engine {

class RunnerWindow {
 public:
  RunnerWindow();
  ~RunnerWindow();

  // Creates the window hidden, at the given origin and logical size.
  bool Create(const std::string& title, int x, int y, int width, int height);
  // Embeds the engine's view as the window's content.
  void SetContent(EngineView* view);
  void Show();
  // Physical size of the window's client area.
  int ClientWidth() const;
  int ClientHeight() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs the message loop until the last window closes; returns 0.
int RunMessageLoop();

}  // namespace engine
