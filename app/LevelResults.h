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
  };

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
