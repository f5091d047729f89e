// The music and effects switches. They live in the settings store ("Music", "SFX"; absent
// reads as on) and act on the mixer's exposed parameters "Music" and "SFX" (0 dB on, -80 dB
// off), each on its own group only: music off leaves the effects heard and the other way
// round. Interface controls bind to the operations here.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/audio/ConfiguredAudioClips.h"
#include "game/audio/LevelMusicData.h"

namespace engine {
class AudioMixer;
class AudioMixerGroup;
}  // namespace engine

class AudioData : public engine::Behaviour {
 public:
  ConfiguredAudioClips winEffect;  // not played by the game's code
  ConfiguredAudioClips shockSkillSFX;
  ConfiguredAudioClips iceSkillSFX;
  std::vector<LevelMusicData> levelMusicDatas;
  std::shared_ptr<engine::AudioMixer> audioMixer;  // exposes "Music" and "SFX"
  std::shared_ptr<engine::AudioMixerGroup> musicMixerGroup;  // not used
  std::shared_ptr<engine::AudioMixerGroup> soundMixerGroup;  // not used
  static engine::Event<> OnMusicChange;
  static engine::Event<> OnSFXChange;
  int soundIndex = 0;  // not used
  static engine::Ref<AudioData> Get;  // the one made last

  // Store-backed switches: writing one stores 1 or 0, sets its mixer parameter and raises its event.
  bool music() const;
  void setMusic(bool on);
  bool sound() const;
  void setSound(bool on);

  void SetMusicMixerGroup();
  void SetSFXMixerGroup();
  // Silences the effects without touching the switch.
  void DisableSFXOnMenu();
  // Flips both switches.
  void SoundEnableDisable();
  void VibrationEnableDisable();

 protected:
  void Awake() override;

 private:
  void SetParameter(const char* parameter, bool on);
};
