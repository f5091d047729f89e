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
  // Scales grinding along a wall: rough, band-limited noise in uneven grains.
  static SampleBuffer Scrape(int rate, uint64_t seed);
  // A spear trap: a metallic ring over a hard, low stab.
  static SampleBuffer Spear(int rate, uint64_t seed);
  // Thin or fat: an airy swish whose pitch slides up (thin) or a rubbery puff sliding down (fat).
  static SampleBuffer Swish(int rate, uint64_t seed, bool up);
  // A segment over the finish: a short bright two-partial ding (the game raises its pitch).
  static SampleBuffer Ding(int rate);
  // The level lost: three falling notes and a low, sagging last one.
  static SampleBuffer LoseJingle(int rate);
  // A tap on a control: a tiny click with a soft tick of pitch.
  static SampleBuffer Click(int rate);
};

}  // namespace soundgen
