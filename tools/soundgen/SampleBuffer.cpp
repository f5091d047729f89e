/*
 * Edits the samples in place, so the order of calls shapes the sound and the length stays fixed: a
 * reverb tail stops at the end of the buffer. Times and cutoffs are turned into sample counts and
 * filter steps through the buffer's own rate.
 */
#include "tools/soundgen/SampleBuffer.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

void SampleBuffer::Mix(const SampleBuffer& other, double at, float gain) {
  // Nothing is resampled, so both buffers must share a rate. A negative start skips the head of
  // `other`: -0.001 s at 22050 Hz drops its first 22 samples.
  const long start = std::lround(at * rate_);
  for (size_t i = 0; i < other.size(); ++i) {
    const long j = start + static_cast<long>(i);
    if (j < 0) continue;
    if (static_cast<size_t>(j) >= samples_.size()) break;
    samples_[static_cast<size_t>(j)] += other.samples_[i] * gain;
  }
}

void SampleBuffer::Normalize(float peak) {
  float top = 0;
  for (float v : samples_) top = std::max(top, std::fabs(v));
  // Silence has no peak to scale by, and dividing by it would fail.
  if (top <= 0) return;
  for (float& v : samples_) v *= peak / top;
}

void SampleBuffer::SoftClip() {
  for (float& v : samples_) {
    const float a = std::fabs(v);
    // The curve meets the straight part with the same slope and nears 1 without passing it: 1.0
    // becomes about 0.93.
    if (a > 0.7f) v = std::copysign(0.7f + 0.3f * std::tanh((a - 0.7f) / 0.3f), v);
  }
}

void SampleBuffer::FadeEdges(double in, double out) {
  const size_t nIn = std::min(samples_.size(), static_cast<size_t>(in * rate_));
  const size_t nOut = std::min(samples_.size(), static_cast<size_t>(out * rate_));
  for (size_t i = 0; i < nIn; ++i) samples_[i] *= static_cast<float>(i) / nIn;
  for (size_t i = 0; i < nOut; ++i) samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / nOut;
}

void SampleBuffer::Reverb(float wet, float roomSize) {
  const double scale = rate_ / 44100.0;
  const int combLengths[4] = {1116, 1188, 1277, 1356};
  const int allpassLengths[2] = {556, 441};
  std::vector<float> out(samples_.size(), 0.0f);
  for (int c = 0; c < 4; ++c) {
    // Delays are given for 44100 Hz, so at 22050 Hz the 1116 line holds 558 samples and lasts
    // equally long.
    std::vector<float> line(static_cast<size_t>(combLengths[c] * scale), 0.0f);
    size_t at = 0;
    float damp = 0;
    for (size_t i = 0; i < samples_.size(); ++i) {
      const float y = line[at];
      damp = y * 0.6f + damp * 0.4f;
      line[at] = samples_[i] * (1 - roomSize) + damp * roomSize;  // a gain of 1 at DC
      out[i] += y * 0.25f;
      at = (at + 1) % line.size();
    }
  }
  for (int a = 0; a < 2; ++a) {
    std::vector<float> line(static_cast<size_t>(allpassLengths[a] * scale), 0.0f);
    size_t at = 0;
    for (float& v : out) {
      const float delayed = line[at];
      // Store before `v` is overwritten, since both lines need the input value.
      line[at] = v + delayed * 0.5f;
      v = delayed - v * 0.5f;
      at = (at + 1) % line.size();
    }
  }
  for (size_t i = 0; i < samples_.size(); ++i) samples_[i] = samples_[i] * (1 - wet) + out[i] * wet;
}

void SampleBuffer::LowPass(double hz) {
  const float k = static_cast<float>(1 - std::exp(-2 * M_PI * hz / rate_));
  float y = 0;
  for (float& v : samples_) v = y += k * (v - y);
}

void SampleBuffer::HighPass(double hz) {
  const float k = static_cast<float>(1 - std::exp(-2 * M_PI * hz / rate_));
  float low = 0;
  for (float& v : samples_) {
    // Tracks the low-passed signal; subtracting it leaves the highs.
    low += k * (v - low);
    v -= low;
  }
}

}  // namespace soundgen
