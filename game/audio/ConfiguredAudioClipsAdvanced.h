// A music set: a sound set whose clips are tracks, played one after the other on the
// AudioManager's music source with a fade-in and a fade-out.
#pragma once

#include <memory>

#include "game/audio/ConfiguredAudioClips.h"

class ConfiguredAudioClipsAdvanced : public ConfiguredAudioClips {
 public:
  // Which mood of the game a set suits; All matches every request.
  enum class EMusicPhilter : int { All = 0, ForIdle = 1, ForDynamicAction = 2 };

  EMusicPhilter musicPhilter = EMusicPhilter::All;
  float clipNormalizedStartPosition = 0;  // 0..1: each track starts at this fraction of its length
  bool fadeInClip = true;
  bool fadeOutClip = true;
  float fadeSpeed = 6;  // seconds the fade-in takes (a duration, whatever the name says)
  int currentMusicClipIndex = 0;

  ConfiguredAudioClipsAdvanced() = default;
  ConfiguredAudioClipsAdvanced(const ConfiguredAudioClipsAdvanced& other);
  ConfiguredAudioClipsAdvanced& operator=(const ConfiguredAudioClipsAdvanced& other);

  std::shared_ptr<ConfiguredAudioClips> Clone() const override;
  std::shared_ptr<ConfiguredAudioClipsAdvanced> CloneAdvanced() const;

  // The next track, back to the first after the last.
  void IncrementMusicClipIndex();

 private:
  void CopyMusicSettings(const ConfiguredAudioClipsAdvanced& other);
};
