// The music of one scene: its music sets, of which a request takes the first that suits the
// mood asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/audio/ConfiguredAudioClipsAdvanced.h"

class ConfiguredMusic {
 public:
  std::string musicDescription;
  std::string musicSceneName;  // the scene this music belongs to
  bool isDisabled = false;
  std::vector<std::shared_ptr<ConfiguredAudioClipsAdvanced>> musicAudioClips;

  // The music set of the active configuration for `sceneName` whose filter matches `philter`
  // (equal, or either is All); a random one of the scene's sets when none matches. None (and an
  // error line) without an active configuration, and none when the scene's music has no sets.
  static std::shared_ptr<ConfiguredAudioClipsAdvanced> GetAudioClipsByPlayType(
      ConfiguredAudioClipsAdvanced::EMusicPhilter philter, const std::string& sceneName);

  // The same choice within this music.
  std::shared_ptr<ConfiguredAudioClipsAdvanced> Choose(ConfiguredAudioClipsAdvanced::EMusicPhilter philter) const;
};
