// The music configuration asset: the music of every scene, the mixer groups sounds and music go
// through, and the source template copied for every ordinary sound. One asset is the active
// configuration once Init has been called on it; until then sounds use bare sources and music
// requests report that there is none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "game/audio/ConfiguredMusic.h"

namespace engine {
class AudioMixerGroup;
class ObjectTemplate;
}  // namespace engine

class MusicConfigurations : public engine::Asset {
 public:
  // The active configuration (unset once that asset has gone).
  static engine::Ref<MusicConfigurations> m_musicConfigurations;

  std::string m_pathToFile;  // not used
  ConfiguredMusic DefaultMusic;
  std::vector<ConfiguredMusic> musicByScene;
  std::shared_ptr<engine::AudioMixerGroup> masterGroup;
  std::shared_ptr<engine::AudioMixerGroup> musicGroup;
  std::shared_ptr<engine::AudioMixerGroup> sfxGroup;
  std::shared_ptr<engine::AudioMixerGroup> voicesGroup;
  std::string snapsShot;  // name of a mixer snapshot; not used
  std::shared_ptr<engine::ObjectTemplate> audioSource;  // carries the AudioSource of every ordinary sound

  // Makes this asset the active configuration.
  void Init();

  // The music of `sceneName`: the first enabled entry of musicByScene for it, else DefaultMusic.
  const ConfiguredMusic& MusicForScene(const std::string& sceneName) const;
};
