// Writes a short piece from a plan: a chord progression in a key, played by a pad, a plucked
// arpeggio, a bass line, drums and a lead melody built from a two-bar motif that is repeated
// and re-fitted to each chord. Sections come in one after another (intro, groove, melody,
// ending chord), so the track builds and then settles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/SampleBuffer.h"

namespace soundgen {

struct TrackPlan {
  std::string name;
  int root = 60;  // MIDI note of the tonic, around middle C
  bool minor = false;
  double bpm = 100;
  int bars = 16;                 // of 4/4
  std::vector<int> progression;  // scale degrees from 0, one chord a bar, repeated
  uint64_t seed = 1;
  int arpStyle = 0;   // 0: eighths up and down, 1: sixteenths in a broken pattern
  int drumStyle = 0;  // 0: backbeat, 1: syncopated kick, 2: four on the floor
  double swing = 0;   // 0..0.5 of an eighth, on the off-beats
};

class MusicComposer {
 public:
  static SampleBuffer Compose(int rate, const TrackPlan& plan);
};

}  // namespace soundgen
