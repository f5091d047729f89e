// The game's one seeded random generator. Float ranges include both ends; integer ranges exclude
// the maximum. The same seed gives the same sequence on every machine (no std distributions).
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  // Back to the sequence a fresh process starts with.
  static void ResetState();
  static float value();                     // [0, 1]
  static float Range(float min, float max); // [min, max]
  static int Range(int min, int max);       // [min, max), min when max <= min
  static uint32_t NextUInt();
  // The generator's whole state, so a recorded run can start again where it stood.
  static std::array<uint32_t, 4> GetState();
  static void SetState(const std::array<uint32_t, 4>& state);
};

}  // namespace engine
