// One entry per level played: which location, won or lost, the segments left, the level's
// maximum, the coins it paid and the simulated seconds it took. Fed with the hub's events.
#pragma once

#include <string>
#include <vector>

#include "engine/data/JsonOut.h"

class LevelResults {
 public:
  struct Entry {
    int levelIndex = 0;
    std::string levelName;
    std::string result;  // "win" or "lose"
    int segments = 0;
    float levelMaxSegments = 0;
    float coinsWon = 0;
    double simSeconds = 0;
    // The snake's pose when the level ended (after the finish run, once a win is paid): every
    // segment's world position and rotation, for comparing two plays of a level to the bit.
    std::vector<float> endPose;
  };
  // FNV-1a over the pose's float bits, as 16 hex digits.
  static std::string PoseDigest(const std::vector<float>& pose);

  void OnHubEvent(const std::string& name, const std::string& argName, double argNumber);
  const std::vector<Entry>& entries() const { return entries_; }
  // The last level's result screen is up and, after a win, its coins are paid.
  bool LastLevelSettled() const;
  // How many entries are final: all, unless the last level's result screen is still coming.
  size_t SettledCount() const;
  engine::JsonOut ToJson() const;
  // "Level 3 Twin Bends: win, 7 segments, 70 coins"
  static std::string Line(const Entry& e);

 private:
  std::vector<Entry> entries_;
  double levelStart_ = 0;
  bool open_ = false;  // the last entry still takes the coins the win screen pays
};
