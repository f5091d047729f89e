/*
 * Keeps one entry per finished level, built from the game's named events, and turns the entries
 * into report JSON and console lines. A game over adds an entry, which stays open for the win's
 * coins until the next scene loads. The settled checks look at the buttons now on screen to tell
 * whether the newest entry can be reported.
 */
#include "app/LevelResults.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/ReplayRecorder.h"
#include "app/ScreenButtons.h"
#include "engine/core/Time.h"
#include "game/core/GameController.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeBuilder.h"

void LevelResults::OnHubEvent(const std::string& name, const std::string& argName, double argNumber) {
  if (name == "OnNewSceneLoaded") {
    // The next level starts with the new scene (the request comes a frame or two before it).
    levelStart_ = engine::Time::State().realTime;
    // Closing the entry here keeps money changes in the new level from being added to the previous
    // result.
    open_ = false;
  } else if (name == "OnGameOver" && (argName == "Win" || argName == "Lose")) {
    // Values are copied now because the scene's controllers may be gone later; where one is
    // absent, its field keeps the default.
    Entry e;
    e.levelIndex = LocationController::locationIndex;
    if (LocationController* lc = LocationController::get.Get()) e.levelName = lc->levelName;
    e.result = argName == "Win" ? "win" : "lose";
    if (SnakeBuilder* b = SnakeBuilder::get.Get()) e.segments = static_cast<int>(b->snakeFragments.size());
    if (GameController* g = GameController::get.Get()) e.levelMaxSegments = g->levelMaxSegments;
    // A scene loaded at 12 s and won at 47.5 s gives 35.5.
    e.simSeconds = engine::Time::State().realTime - levelStart_;
    e.endPose = ReplayRecorder::CaptureOutcome().pose;
    entries_.push_back(e);
    open_ = true;
  } else if (name == "OnMoneyChangeValue" && open_ && !entries_.empty() && entries_.back().result == "win") {
    entries_.back().coinsWon += static_cast<float>(argNumber);
    // The win screen pays once; segments are final by then.
    if (SnakeBuilder* b = SnakeBuilder::get.Get()) entries_.back().segments = static_cast<int>(b->snakeFragments.size());
    // The pose is taken again along with the segment count, so that both describe the same moment.
    entries_.back().endPose = ReplayRecorder::CaptureOutcome().pose;
  }
}

bool LevelResults::LastLevelSettled() const {
  if (entries_.empty()) return false;
  const Entry& e = entries_.back();
  // A win needs both its coins and the button, so a win that has paid nothing is not settled by
  // this test.
  if (e.result == "win") return e.coinsWon > 0 && ScreenButtons::Find(ScreenButtons::Action::NextLevel).has_value();
  return ScreenButtons::Find(ScreenButtons::Action::Restart).has_value();
}

size_t LevelResults::SettledCount() const {
  if (entries_.empty()) return 0;
  // Only the newest entry can be unsettled: with three entries and the third still waiting, this
  // gives 2. Once a new scene has closed it, all three count, whatever buttons are showing.
  return (!open_ || LastLevelSettled()) ? entries_.size() : entries_.size() - 1;
}

engine::JsonOut LevelResults::ToJson() const {
  engine::JsonOut arr = engine::JsonOut::Array();
  for (const Entry& e : entries_) {
    engine::JsonOut o = engine::JsonOut::Object();
    o.Set("levelIndex", engine::JsonOut(e.levelIndex))
        .Set("levelName", engine::JsonOut(e.levelName))
        .Set("result", engine::JsonOut(e.result))
        .Set("segments", engine::JsonOut(e.segments))
        .Set("levelMaxSegments", engine::JsonOut(e.levelMaxSegments))
        .Set("coinsWon", engine::JsonOut(e.coinsWon))
        .Set("simSeconds", engine::JsonOut(e.simSeconds))
        .Set("endPose", engine::JsonOut(PoseDigest(e.endPose)));
    // A pose of fewer than three numbers has no endHead at all, so readers of the report must
    // allow for its absence.
    if (e.endPose.size() >= 3) {
      engine::JsonOut head = engine::JsonOut::Array();
      for (int i = 0; i < 3; ++i) head.Push(engine::JsonOut(e.endPose[static_cast<size_t>(i)]));
      o.Set("endHead", head);
    }
    arr.Push(o);
  }
  return arr;
}

// Hashes the exact bits of each float in order, so a change in the last bit, or 0.0 against -0.0,
// gives another digest. Shifting out the low byte first makes the result independent of the
// machine's byte order.
std::string LevelResults::PoseDigest(const std::vector<float>& pose) {
  uint64_t h = 1469598103934665603ull;
  for (float f : pose) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  // Sixteen hex digits, padded with zeros, and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string LevelResults::Line(const Entry& e) {
  std::ostringstream s;
  // A challenge is named by its seed; it has no level number.
  if (e.levelName.rfind("Challenge ", 0) != 0) s << "Level " << e.levelIndex + 1 << " ";
  s << e.levelName << ": " << e.result << ", " << e.segments << " segments, "
    << std::lround(e.coinsWon) << " coins";
  // For levelIndex 4 the line starts "Level 5 "; 12.5 coins are shown as 13.
  return s.str();
}
