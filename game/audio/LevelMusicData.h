// Sound sets named for a location and where in the game they belong. Carried in the level data
// (AudioData keeps a list); nothing in the game reads them yet.
#pragma once

#include <string>
#include <vector>

#include "game/audio/ConfiguredAudioClips.h"

class LevelMusicData {
 public:
  enum class EMusicLocation : int { Tutorial = 0, Menu = 1, GameLevel = 2 };

  std::string locationName;
  EMusicLocation musicLocation = EMusicLocation::Tutorial;
  std::vector<ConfiguredAudioClips> audioClips;
};
