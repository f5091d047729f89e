// Records a game as it is played: registered after the input system, it takes each frame's time
// step and the input that frame applied (keys, pad buttons, pointer presses, moves and releases
// in reference pixels), whatever fed it: the window, a timeline or the autopilot.
#pragma once

#include <string>

#include "app/ReplayFile.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace engine {
class SettingsStore;
}

class ReplayRecorder : public engine::FrameHook {
 public:
  ReplayRecorder(engine::Vector2 referenceResolution, bool autopilot)
      : reference_(referenceResolution), autopilot_(autopilot) {}
  // Starts a new recording from this point: the level the store holds, the random state, every
  // value of `store` and the clocks.
  void Begin(ReplayFile::Start start, engine::SettingsStore& store);
  // Notes the level, and the challenge if one is played, once the scene's location loading is
  // there (a start-up recording begins before).
  void NoteLevel();
  void OnInput() override;
  // The recording so far, with the outcome as the game stands now.
  ReplayFile Take() const;
  bool recording() const { return recording_; }
  void Stop() { recording_ = false; }
  size_t frameCount() const { return file_.frames.size(); }

  // The game's state now: result (or state name), segments, coins and the snake's pose.
  static ReplayFile::Outcome CaptureOutcome();
  // The challenge description `seed` picks from the scene's list; empty without a list.
  static std::string ChallengeTrackOf(int seed);

 private:
  engine::Vector2 reference_;
  ReplayFile file_;
  bool autopilot_ = false;
  bool recording_ = false;
};
