/*
 * Draws numbers from one process-wide generator: the static methods all share its four words, so
 * each draw shifts later results for all callers.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
// xorshift128: small, fast and fully specified, so sequences are the same everywhere.
struct State {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Random::InitState(uint32_t seed) {
  State& s = S();
  // Each word is derived from the one before it: seed 0 gives x = 0, y = 1, z = 1812433254.
  s.x = seed;
  s.y = s.x * 1812433253u + 1;
  s.z = s.y * 1812433253u + 1;
  s.w = s.z * 1812433253u + 1;
  if ((s.x | s.y | s.z | s.w) == 0) s.w = 1;
}

void Random::ResetState() { S() = State{}; }

std::array<uint32_t, 4> Random::GetState() {
  const State& s = S();
  return {s.x, s.y, s.z, s.w};
}

void Random::SetState(const std::array<uint32_t, 4>& state) {
  S() = State{state[0], state[1], state[2], state[3]};
  if ((state[0] | state[1] | state[2] | state[3]) == 0) S().w = 1;  // xorshift never leaves all-zero
}

uint32_t Random::NextUInt() {
  State& s = S();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ (t ^ (t >> 8));
  return s.w;
}

// The low 23 bits fit a float exactly, and dividing by their largest value makes 1 reachable.
float Random::value() { return static_cast<float>(NextUInt() & 0x7FFFFF) / static_cast<float>(0x7FFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
  // Also keeps the modulo below from dividing by zero. For 3 to 7 the span is 4, and a draw of 10
  // gives 3 + 2 = 5.
  if (max <= min) return min;
  uint32_t span = static_cast<uint32_t>(max - min);
  return min + static_cast<int>(NextUInt() % span);
}

}  // namespace engine
