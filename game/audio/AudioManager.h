// The one audio manager: gives every sound its own source (a copy of the active music
// configuration's source template, or a bare source without one), cleans up the sources that
// have stopped every physics step, and runs the music on its own music source, one track after
// the other, each fading in while the one before fades out on a second source (no silence
// between tracks). It lives on the persistent rig, so the music goes on across scene loads;
// a request for music that holds the track last started is refused, even after a load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioSource;
class SceneManager;
}  // namespace engine

class ConfiguredAudioClips;
class ConfiguredAudioClipsAdvanced;

class AudioManager : public engine::Behaviour {
 public:
  float WaitBeforePlay = 8;  // seconds; not used
  engine::Ref<engine::AudioSource> m_audioSource;  // the music source, on this object
  std::vector<engine::Ref<engine::AudioSource>> currentClips;  // started, not yet cleaned up
  // Divisor of the squared camera distance (m²) in the 3D rule: 3D sounds are heard within
  // √500 ≈ 22.4 m of the camera.
  static constexpr float MAX_AUDIO_DISTANCE = 500;
  engine::RoutineHandle m_currentGlobalMusicRoutine;
  static engine::Ref<AudioManager> instance;
  std::vector<engine::Ref<engine::AudioSource>> sOldAudio;  // removed by the last cleanup
  static engine::Ref<engine::SceneObject> clipObj;  // object of the source made last
  static engine::Ref<engine::AudioSource> source;   // source made last
  std::shared_ptr<ConfiguredAudioClipsAdvanced> m_musicClip;  // working copy of the music playing
  engine::Ref<engine::AudioSource> managedSource;             // the source the music routine drives
  // Second music source on this object: the track going out fades here while the next one
  // starts on the music source. Added on the first track change.
  engine::Ref<engine::AudioSource> m_fadeOutSource;
  static constexpr float kMaxFadeOut = 6.5f;  // seconds
  static std::shared_ptr<engine::AudioClip> lastPlayedClipMusic;
  // Cleared on every scene load (lastPlayedClipMusic is not).
  static std::shared_ptr<ConfiguredAudioClipsAdvanced> lastPlayedMusic;

  // The manager; one is made (on an object "AudioManager") when there is none.
  static AudioManager* Get();

  // Plays clip `clipIndex` of the set on a source of its own (music: on the music source,
  // through the music routine). Returns that source, or null: no set, no such clip, no source,
  // or a 3D sound beyond the camera distance rule.
  static engine::AudioSource* PlayWorldSound(ConfiguredAudioClips* configuredAudio, int clipIndex,
                                             bool pitchByDistance);
  static engine::AudioSource* GetSourceByAudioType(ConfiguredAudioClips& clips);
  // Starts the music routine with the set on `managedSource`, stopping the one before. Unless
  // playTheSame, refuses (false) the set last started and any set holding the clip last started.
  static bool AdvancedSoundManagement(std::shared_ptr<ConfiguredAudioClipsAdvanced> configuredAudio,
                                      engine::AudioSource* managedSource, bool playTheSame);
  // Plays clip `index` of the set `delay` seconds of game time from now.
  void PlayDelayedSound(ConfiguredAudioClips* clip, int index, float delay, bool pitchByDistance = true);
  engine::Routine PlayRoutine(std::shared_ptr<ConfiguredAudioClips> clip, int index, float delay,
                              bool pitchByDistance = true);
  engine::Routine IMusicManagementroutine(std::shared_ptr<ConfiguredAudioClipsAdvanced> musicClips,
                                          engine::Ref<engine::AudioSource> _managedSource);
  // Moves what `from` plays to the fade-out source, at the same place, and fades it there to
  // silence by the end of the track (at most kMaxFadeOut).
  void HandOverForFadeOut(engine::AudioSource& from, float volume);
  engine::Routine IFadeOutRoutine(engine::Ref<engine::AudioSource> fading, float from, float duration);
  // Plays the active configuration's music for the active scene.
  void PlayLevelMusic();
  static void PlayNextTrack();
  void PlayNextTrackInst();
  // Forgets the music last started, so the same music may start again.
  void ClearMusicData();
  // Stops and removes the first playing source of a clip of the set; false when there is none.
  static bool StopClip(const ConfiguredAudioClips& clip);

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void OnSceneLoaded(const std::string& sceneName);

  engine::SceneManager* subscribed_ = nullptr;
  bool musicRoutineStarted_ = false;
  engine::RoutineHandle m_fadeOutRoutine;
  bool fadeOutRoutineStarted_ = false;
};
