// The generator's only randomness: a seeded xorshift, so every run writes the same files.
#pragma once

#include <cstdint>

namespace soundgen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform in [lo, hi).
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo)); }
  // White noise in [-1, 1).
  float Noise() { return static_cast<float>(Unit() * 2.0 - 1.0); }

 private:
  uint64_t state_;
};

}  // namespace soundgen
