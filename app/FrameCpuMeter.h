// Main-thread CPU time of each frame (the game's update and the render system's CPU work, plus
// the GL calls it makes), for the report and the on-screen readout. A software GL driver
// rasterises on threads of its own, which are not counted here.
#pragma once

#include <cstddef>
#include <vector>

class FrameCpuMeter {
 public:
  void BeginFrame();
  void EndFrame();

  // Milliseconds; 0 before the first frame.
  double lastMs() const { return samples_.empty() ? 0.0 : samples_.back(); }
  double meanMs() const;
  // The 95th percentile (nearest rank).
  double p95Ms() const;
  size_t frames() const { return samples_.size(); }

  // This thread's CPU seconds so far.
  static double ThreadCpuSeconds();

 private:
  std::vector<double> samples_;
  double start_ = 0;
};
