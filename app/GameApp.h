// Puts the game together: settings store, assets, project settings, the first scene, and the
// loop (headless on the virtual clock, or in a window).
#pragma once

#include "app/CommandLine.h"

class GameApp {
 public:
  explicit GameApp(AppOptions options) : options_(std::move(options)) {}
  // The process exit status: 0 finished, 1 the run failed (an output not written, a level that
  // stopped making progress), 2 bad usage, 3 asset errors.
  int Run();

 private:
  int CheckAssets();
  // Says why each output file (report, mix, screenshots) cannot be written; returns how many.
  int CheckOutputs() const;
  AppOptions options_;
};
