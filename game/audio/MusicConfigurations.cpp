/*
 * Holds which configuration is active and looks up a scene's music in it. Init only points the
 * shared reference at this asset, so the latest call wins and replaces any earlier configuration.
 */
#include "game/audio/MusicConfigurations.h"

#include "engine/audio/AudioMixerGroupCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredMusicCodec.h"

engine::Ref<MusicConfigurations> MusicConfigurations::m_musicConfigurations;

void MusicConfigurations::Init() { m_musicConfigurations = this; }

// Returns a reference into this asset, so it must not outlive the asset or a change to
// musicByScene. Disabled entries are passed over, and a later enabled one for the same scene can
// still match; DefaultMusic is returned without looking at its own isDisabled.
const ConfiguredMusic& MusicConfigurations::MusicForScene(const std::string& sceneName) const {
  for (const ConfiguredMusic& m : musicByScene)
    if (!m.isDisabled && m.musicSceneName == sceneName) return m;
  return DefaultMusic;
}

SERPENT_REGISTER(MusicConfigurations) {
  type.Field("m_pathToFile", &MusicConfigurations::m_pathToFile);
  type.Field("DefaultMusic", &MusicConfigurations::DefaultMusic);
  type.Field("musicByScene", &MusicConfigurations::musicByScene);
  type.Field("masterGroup", &MusicConfigurations::masterGroup);
  type.Field("musicGroup", &MusicConfigurations::musicGroup);
  type.Field("sfxGroup", &MusicConfigurations::sfxGroup);
  type.Field("voicesGroup", &MusicConfigurations::voicesGroup);
  type.Field("snapsShot", &MusicConfigurations::snapsShot);
  type.Field("audioSource", &MusicConfigurations::audioSource);
}
