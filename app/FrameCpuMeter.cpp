/*
 * Measures the calling thread's CPU clock between BeginFrame and EndFrame, which have to be called
 * in that order on the same thread, and keeps every frame's milliseconds for the statistics.
 */
#include "app/FrameCpuMeter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>

double FrameCpuMeter::ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void FrameCpuMeter::BeginFrame() { start_ = ThreadCpuSeconds(); }

void FrameCpuMeter::EndFrame() { samples_.push_back((ThreadCpuSeconds() - start_) * 1000.0); }

double FrameCpuMeter::meanMs() const {
  if (samples_.empty()) return 0;
  return std::accumulate(samples_.begin(), samples_.end(), 0.0) / static_cast<double>(samples_.size());
}

double FrameCpuMeter::p95Ms() const {
  if (samples_.empty()) return 0;
  // A copy, since nth_element reorders and lastMs needs the frames in order.
  std::vector<double> sorted = samples_;
  // With 10 samples, 9.5 rounds up to rank 10, index 9: the largest.
  size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
  size_t k = std::clamp<size_t>(rank, 1, sorted.size()) - 1;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(k), sorted.end());
  return sorted[k];
}
