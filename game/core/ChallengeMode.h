// Whether the game is playing a challenge track, which one (its seed), and the best result kept
// for each seed. A challenge lives beside the normal progress: it never moves the level index.
// The seed outlives scene loads, so a retry replays the same track; ending the challenge brings
// the normal level back at the next load.
#pragma once

#include <optional>
#include <string>

class ChallengeMode {
 public:
  struct Result {
    int segments = 0;   // body segments when the head reached the finish
    float seconds = 0;  // of game time from tap to play to the win
  };

  static bool active() { return seed_.has_value(); }
  static int seed() { return seed_.value_or(0); }
  // From the next scene load on, the game plays the track of `seed` (positive).
  static void Begin(int seed);
  static void End() { seed_.reset(); }
  // The day's seed: the local date written as digits, 20261224 for 24 December 2026.
  static int TodaySeed();

  static std::optional<Result> Best(int seed);
  // Stores `r` as the seed's best when it beats the one kept: more segments, or as many sooner.
  // True when it was stored.
  static bool Record(int seed, const Result& r);
  // A result as the screens show it: "52 IN 86.1 S".
  static std::string Describe(const Result& r);
  // The settings-store keys of a seed's best.
  static std::string SegmentsKey(int seed) { return "ChallengeBestSegments_" + std::to_string(seed); }
  static std::string TimeKey(int seed) { return "ChallengeBestTime_" + std::to_string(seed); }

 private:
  static std::optional<int> seed_;
};
