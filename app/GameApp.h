// Puts the game together: settings store, assets, project settings, the first scene, and the
// loop (headless on the virtual clock, or in a window).
#pragma once

#include "app/CommandLine.h"

class GameApp {
 public:
  explicit GameApp(AppOptions options) : options_(std::move(options)) {}
  // The process exit status: 0 finished, 2 bad usage, 3 asset errors.
  int Run();

 private:
  int CheckAssets();
  AppOptions options_;
};
