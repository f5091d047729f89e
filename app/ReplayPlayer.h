// Plays a recorded game's input back: the app asks it for each frame's time step, and, as a
// hook registered before the input system, it queues that frame's recorded input. The recorded
// starting values go into a store that lives in memory, so the player's own save is never read
// or written while a replay plays.
#pragma once

#include <memory>
#include <string>

#include "app/ReplayFile.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace engine {
class SettingsStore;
}

class ReplayPlayer : public engine::FrameHook {
 public:
  ReplayPlayer(ReplayFile file, engine::Vector2 referenceResolution);
  ~ReplayPlayer() override;

  // Opens the in-memory store (Current() from now until this player is gone) with the recorded
  // values, and puts the random generator where the recording started.
  void SeedStore();
  void RestoreRandom() const;
  // Moves on to the next recorded frame; false once every frame has been played. `dt` is the
  // time step to hand the runtime; the focus is set as it was.
  bool NextFrame(float& dt);
  void OnInput() override;

  const ReplayFile& file() const { return file_; }
  size_t played() const { return next_; }
  engine::SettingsStore& store() { return *store_; }

 private:
  ReplayFile file_;
  engine::Vector2 reference_;
  size_t next_ = 0;
  const ReplayFile::Frame* current_ = nullptr;
  std::unique_ptr<engine::SettingsStore> store_;
};
