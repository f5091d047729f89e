// Mono float audio at one sample rate, with the mixing helpers the instruments and the
// composer share.
#pragma once

#include <string>
#include <vector>

namespace soundgen {

class SampleBuffer {
 public:
  SampleBuffer(int rate, double seconds) : rate_(rate), samples_(static_cast<size_t>(seconds * rate + 0.5), 0.0f) {}

  int rate() const { return rate_; }
  size_t size() const { return samples_.size(); }
  double seconds() const { return static_cast<double>(samples_.size()) / rate_; }
  std::vector<float>& samples() { return samples_; }
  const std::vector<float>& samples() const { return samples_; }
  float& operator[](size_t i) { return samples_[i]; }

  // Adds `other` times `gain`, starting `at` seconds in; what runs past the end is dropped.
  void Mix(const SampleBuffer& other, double at, float gain);
  // Scales so the loudest sample is `peak`.
  void Normalize(float peak);
  // Smooth saturation above about 0.7, for a mix that must not clip.
  void SoftClip();
  // Fades the first and last `seconds` linearly.
  void FadeEdges(double in, double out);
  // A small room: four damped combs and two all-passes (the usual Schroeder layout).
  void Reverb(float wet, float roomSize);
  // One-pole filters, cutoff in Hz.
  void LowPass(double hz);
  void HighPass(double hz);

 private:
  int rate_;
  std::vector<float> samples_;
};

}  // namespace soundgen
