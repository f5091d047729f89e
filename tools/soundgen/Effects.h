// The game's sound effects: what breaks, what hits, what is picked up, and the finish.
// Variants of one sound differ by seed and a little pitch, for sound sets that pick at random.
#pragma once

#include <cstdint>

#include "tools/soundgen/SampleBuffer.h"

namespace soundgen {

class Effects {
 public:
  // A prop breaking apart: a low thump, splintering crackle and a few knocks.
  static SampleBuffer Crunch(int rate, uint64_t seed);
  // Glass or ice breaking: an impact and a shower of bright pings.
  static SampleBuffer Shatter(int rate, uint64_t seed);
  // A body hit: a short low thud.
  static SampleBuffer Thud(int rate, uint64_t seed, double pitch);
  // A pick-up: a bright two-note blip going up.
  static SampleBuffer PickUp(int rate, double rootHz);
  // The finish: a short brass fanfare ending on a held major chord.
  static SampleBuffer Fanfare(int rate);
};

}  // namespace soundgen
