// Replays in a run of the game: --record FILE (the whole run, from start-up), --replay FILE (a
// recording played back, on a store in memory), the replay of every finished level kept in the
// save folder, and "watch replay" from the result screens, which plays the level's replay with
// the player's controls hidden until Esc or the back button.
//
// The app calls it at a few points of its loop; everything else about replays stays here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/ReplayFolder.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

class RunReport;
namespace engine {
class Runtime;
class SettingsStore;
}  // namespace engine

class ReplaySession : public engine::FrameHook {
 public:
  ReplaySession(const AppOptions& options, engine::Vector2 referenceResolution);
  ~ReplaySession();

  // Reads --replay's file; on a bad file prints why (file, byte, reason) and returns the exit
  // status, else 0.
  int Load();
  // Once the player's store is open: a --replay plays on a store in memory holding the recorded
  // values (it is Current() from now on); the player's own is never read or written by the game.
  void OpenStores(engine::SettingsStore& saved, const std::filesystem::path& saveDir);
  // The replay's input goes in before the input system's (call it there); the recorders read
  // what the input system applied (call it after).
  void AddInputHook(engine::Runtime& runtime);
  void AddRecordHooks(engine::Runtime& runtime);
  void RemoveHooks(engine::Runtime& runtime);
  // Right before the first scene loads: the random state a --replay starts from, the start of
  // a --record.
  void BeforeFirstScene();
  // Right after it loaded: a --replay's level must be the shipped level of that index (exit
  // status 2 and a message when not); a --record notes the level it starts on.
  int AfterFirstScene();

  // Before each frame: the time step to hand the runtime (a replay's own); false when the run
  // should end (a --replay played to its end, or left with Esc).
  bool BeforeFrame(float& dt);
  // After each frame: level recordings begin and are kept, watch requests are served.
  void AfterFrame(const RunReport& report);
  // True while a recording's frames drive the game (their steps already hold any pause).
  bool playing() const { return player_ && started_; }
  // A --replay of the autopilot's game runs the autopilot too, its input dropped (ReplayFile).
  bool wantsAutopilot() const { return player_ && commandLine_ && player_->file().autopilot; }
  // At the end of the run: writes --record's file, checks a --replay's outcome against the
  // recording. Returns the number of failures (each said on stderr).
  int Finish();

  // Before the input system: plays the replay's input in place of the devices', which only
  // count for the way back (Esc, or a tap on the back button).
  void OnInput() override;

 private:
  void StartPlayback();
  void RequestWatch();
  void EndWatch();
  void SaveLevel(const RunReport& report);
  // The challenge the replay's scene loads play (or none, for a level's replay).
  void PlayChallengeOf(const ReplayFile& file) const;

  AppOptions options_;
  engine::Vector2 reference_;
  std::unique_ptr<ReplayPlayer> player_;
  bool commandLine_ = false;  // player_ came from --replay
  bool started_ = false;      // player_'s frames are being played
  int bootFrames_ = -1;       // a --replay of a level: frames since start-up's scene load
  bool watchAsked_ = false, backAsked_ = false;
  bool releaseHeld_ = false;  // the devices' held input is let go at the replay's first frame
  std::unique_ptr<ReplayRecorder> run_, level_;
  std::optional<ReplayFolder> folder_;
  engine::SettingsStore* saved_ = nullptr;
  std::filesystem::path lastSaved_;
  size_t seenEvents_ = 0, savedLevels_ = 0, levelEntries_ = 0;
  bool levelOpen_ = false;
  const RunReport* report_ = nullptr;
  // What the game was playing before a watch (a challenge's seed, or a level), put back after.
  std::optional<int> challengeBeforeWatch_;
};
