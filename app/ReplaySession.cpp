#include "app/ReplaySession.h"

#include <cstring>
#include <iostream>

#include "app/PrintableText.h"
#include "app/RunReport.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChallengeMode.h"
#include "game/core/PlayerData.h"
#include "game/core/SceneController.h"
#include "game/level/ChallengeRun.h"
#include "game/level/LocationController.h"
#include "game/ui/UIWatchReplay.h"

namespace {
// Frames to let start-up's own scene reload settle before a level's replay reloads it again.
constexpr int kBootSettleFrames = 2;
}  // namespace

ReplaySession::ReplaySession(const AppOptions& options, engine::Vector2 referenceResolution)
    : options_(options), reference_(referenceResolution) {}

ReplaySession::~ReplaySession() { UIWatchReplay::onWatch = nullptr; }

int ReplaySession::Load() {
  if (options_.replayFile.empty()) return 0;
  try {
    player_ = std::make_unique<ReplayPlayer>(ReplayFile::Load(options_.replayFile), reference_);
  } catch (const ReplayFile::Error& e) {
    std::cerr << "serpent: --replay " << e.what() << "; nothing played\n";
    return 2;
  }
  commandLine_ = true;
  return 0;
}

void ReplaySession::OpenStores(engine::SettingsStore& saved, const std::filesystem::path& saveDir) {
  saved_ = &saved;
  if (player_) {
    player_->SeedStore();
    return;  // a replay keeps no replays of its own
  }
  if (!saveDir.empty()) {
    folder_.emplace(saveDir);
    UIWatchReplay::onWatch = [this] { RequestWatch(); };
  }
}

void ReplaySession::AddInputHook(engine::Runtime& runtime) { runtime.AddHook(this); }

void ReplaySession::AddRecordHooks(engine::Runtime& runtime) {
  if (!options_.recordFile.empty()) {
    run_ = std::make_unique<ReplayRecorder>(reference_, options_.autoplay || wantsAutopilot());
    runtime.AddHook(run_.get());
  }
  if (folder_) {
    level_ = std::make_unique<ReplayRecorder>(reference_, options_.autoplay || wantsAutopilot());
    runtime.AddHook(level_.get());
  }
}

void ReplaySession::RemoveHooks(engine::Runtime& runtime) {
  runtime.RemoveHook(this);
  if (run_) runtime.RemoveHook(run_.get());
  if (level_) runtime.RemoveHook(level_.get());
}

void ReplaySession::BeforeFirstScene() {
  if (player_) {
    LocationController::locationIndex = player_->file().levelIndex;
    PlayChallengeOf(player_->file());
    if (player_->file().start == ReplayFile::Start::Boot) {
      player_->RestoreRandom();
      started_ = true;
    }
  }
  if (run_) run_->Begin(ReplayFile::Start::Boot, engine::SettingsStore::Current());
}

int ReplaySession::AfterFirstScene() {
  if (run_) run_->NoteLevel();
  if (!player_) return 0;
  const ReplayFile& f = player_->file();
  LocationController* lc = LocationController::get.Get();
  const int n = lc ? static_cast<int>(lc->levelSlineMeshes.size()) : 0;
  const int at = n > 0 ? PlayerData::curSceneIndexIn(n) : -1;
  // The level is named, never opened by its name: it must be the shipped one at that index.
  if (at < 0 || at >= n || lc->levelSlineMeshes[at] != f.levelName) {
    std::cerr << "serpent: --replay " << PrintableText::Of(options_.replayFile) << ": the level "
              << PrintableText::Of(f.levelName) << " (level " << f.levelIndex + 1
              << ") is not the shipped level of that number; nothing played\n";
    return 2;
  }
  if (f.challengeSeed > 0) {
    const std::string track = ReplayRecorder::ChallengeTrackOf(f.challengeSeed);
    if (track != f.challengeTrack) {
      std::cerr << "serpent: --replay " << PrintableText::Of(options_.replayFile) << ": the challenge track "
                << PrintableText::Of(f.challengeTrack) << " is not the one challenge " << f.challengeSeed
                << " plays in this build (" << (track.empty() ? "none" : PrintableText::Of(track))
                << "); nothing played\n";
      return 2;
    }
  }
  return 0;
}

void ReplaySession::PlayChallengeOf(const ReplayFile& file) const {
  if (file.challengeSeed > 0) ChallengeMode::Begin(file.challengeSeed);
  else ChallengeMode::End();
}

void ReplaySession::OnInput() {
  if (!playing()) return;
  engine::Runtime* r = engine::Runtime::Current();
  if (!r) return;
  std::vector<engine::KeyCode> keys;
  std::vector<engine::Vector2> ups;
  auto& input = r->Module<engine::InputSystem>();
  input.DiscardQueued(&keys, &ups);
  // What the player still holds (a key, a finger) is not the recording's: let go of it as the
  // replay starts, so its first frame holds what the recording's did.
  if (releaseHeld_) input.QueueReleaseAll();
  releaseHeld_ = false;
  for (engine::KeyCode k : keys)
    if (k == engine::KeyCode::Escape) backAsked_ = true;
  if (UIWatchReplay* w = UIWatchReplay::get.Get())
    for (engine::Vector2 p : ups)
      if (w->OnBackButton(p.x, p.y)) backAsked_ = true;
  player_->OnInput();
}

bool ReplaySession::BeforeFrame(float& dt) {
  if (watchAsked_) {
    watchAsked_ = false;
    try {
      player_ = std::make_unique<ReplayPlayer>(ReplayFile::Load(lastSaved_.string()), reference_);
      StartPlayback();
    } catch (const ReplayFile::Error& e) {
      engine::Log::Error(std::string("Replay: ") + e.what());
      player_.reset();
    }
  }
  if (backAsked_) {
    backAsked_ = false;
    if (commandLine_) return false;
    EndWatch();
  }
  if (!playing()) return true;
  if (UIWatchReplay* w = UIWatchReplay::get.Get()) w->ShowWatching(true);
  // Played to its end: a --replay stops; a watched one holds on its last screen until back.
  if (!player_->NextFrame(dt) && commandLine_) return false;
  return true;
}

void ReplaySession::AfterFrame(const RunReport& report) {
  bool loaded = false;
  for (; seenEvents_ < report.events().size(); ++seenEvents_)
    if (report.events()[seenEvents_].name == "OnNewSceneLoaded") loaded = true;
  if (player_ && commandLine_ && !started_) {
    if (bootFrames_ >= 0) ++bootFrames_;
    else if (loaded) bootFrames_ = 0;
    if (bootFrames_ >= kBootSettleFrames) StartPlayback();
    return;
  }
  if (playing() || !level_) return;
  if (loaded) {
    level_->Begin(ReplayFile::Start::SceneLoad, engine::SettingsStore::Current());
    levelEntries_ = report.results().entries().size();
    levelOpen_ = true;
  }
  if (levelOpen_ && report.results().SettledCount() > levelEntries_) SaveLevel(report);
  report_ = &report;
}

void ReplaySession::SaveLevel(const RunReport& report) {
  const auto& entries = report.results().entries();
  if (!folder_ || entries.size() <= levelEntries_) return;
  const LevelResults::Entry& e = entries[levelEntries_];
  std::string why;
  const ReplayFile replay = level_->Take();
  std::optional<std::filesystem::path> file;
  if (replay.challengeSeed > 0) {
    // The challenge's own time (tap to play to the end) when its run is still on screen.
    const ChallengeRun* run = ChallengeRun::get.Get();
    const float seconds = run && run->seed == replay.challengeSeed && run->result ? run->result->seconds
                                                                                   : static_cast<float>(e.simSeconds);
    file = folder_->SaveChallenge(replay, replay.challengeSeed, e.result == "win", e.segments, seconds, why);
  } else {
    file = folder_->Save(replay, e.levelIndex, e.result == "win", static_cast<int>(e.coinsWon), e.segments, why);
  }
  if (file)
    lastSaved_ = *file;
  else
    engine::Log::Warning("Replay: " + why);
  levelOpen_ = false;
}

void ReplaySession::RequestWatch() {
  if (playing()) return;  // a replay's own result screen offers nothing more
  // Asked before the result screen settled: what there is of the level is kept now.
  if (levelOpen_ && report_) SaveLevel(*report_);
  if (lastSaved_.empty()) {
    engine::Log::Warning("Watch replay: no replay of this level is kept");
    return;
  }
  watchAsked_ = true;
}

void ReplaySession::StartPlayback() {
  // The recording began right after its scene load was asked for: ask for it the same way,
  // then put back what the load itself changed (the games-played count) and the random state.
  player_->SeedStore();
  LocationController::locationIndex = player_->file().levelIndex;
  if (!commandLine_) challengeBeforeWatch_ = ChallengeMode::active() ? std::optional(ChallengeMode::seed()) : std::nullopt;
  PlayChallengeOf(player_->file());
  SceneController::ReloadScene();
  player_->SeedStore();
  player_->RestoreRandom();
  if (level_) level_->Stop();
  levelOpen_ = false;
  started_ = true;
  releaseHeld_ = true;
}

void ReplaySession::EndWatch() {
  player_.reset();  // the store in memory goes with it: the player's own is Current() again
  started_ = false;
  if (UIWatchReplay* w = UIWatchReplay::get.Get()) w->ShowWatching(false);
  // The replay may have stopped inside its own pause screen, or unfocused.
  engine::Application::SetPaused(false);
  engine::Application::SetFocused(true);
  LocationController::locationIndex = PlayerData::curSceneIndex();
  // A won challenge has ended (the next level comes back), a lost one goes on to its retry.
  if (challengeBeforeWatch_) ChallengeMode::Begin(*challengeBeforeWatch_);
  else ChallengeMode::End();
  challengeBeforeWatch_.reset();
  SceneController::ReloadScene();
}

int ReplaySession::Finish() {
  int failures = 0;
  if (run_) {
    std::string why;
    if (!run_->Take().Save(options_.recordFile, why)) {
      std::cerr << "serpent: --record " << why << "\n";
      ++failures;
    }
  }
  if (!player_ || !commandLine_) return failures;
  const ReplayFile& f = player_->file();
  const std::string shown = PrintableText::Of(options_.replayFile);
  if (!started_) {
    std::cerr << "serpent: --replay " << shown << ": the run ended before the replay could start\n";
    return failures + 1;
  }
  if (player_->played() < f.frames.size() || !f.outcome.present) return failures;  // left early
  const ReplayFile::Outcome now = ReplayRecorder::CaptureOutcome();
  const ReplayFile::Outcome& then = f.outcome;
  std::string differs;
  if (now.result != then.result) differs = "the game ended " + now.result + ", the recording " + then.result;
  else if (now.segments != then.segments)
    differs = std::to_string(now.segments) + " segments, the recording " + std::to_string(then.segments);
  else if (now.coins != then.coins)
    differs = std::to_string(now.coins) + " coins, the recording " + std::to_string(then.coins);
  // A level starts afresh at its scene load (physics, step clock, random state), so a level's
  // replay is held to the bit as a replay from start-up is.
  else if (now.pose.size() != then.pose.size() ||
           std::memcmp(now.pose.data(), then.pose.data(), now.pose.size() * sizeof(float)) != 0)
    differs = "the snake's final pose is not the recording's";
  if (!differs.empty()) {
    std::cerr << "serpent: --replay " << shown << ": the replay did not play as recorded: " << differs << "\n";
    ++failures;
  }
  return failures;
}
