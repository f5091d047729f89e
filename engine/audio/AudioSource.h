// A sound emitter on a scene object. It plays one clip at a time (plus any number of one-shots
// on top), positioned by its object's transform when spatialBlend is above 0, and routed through
// an optional mixer group. The play position runs on the frame clock (unscaled time, so the time
// scale does not bend pitch), in every device mode: with a real device, through the loopback
// renderer, and with no sound at all. Settings are read by the audio device once a frame, so a
// change is heard from the next mixed frame on. Stereo clips keep their own left and right:
// only mono clips are panned by position.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioDevice;
class AudioMixerGroup;

// How a 3D sound fades between minDistance and maxDistance.
enum class AudioRolloffMode {
  Logarithmic = 0,  // minDistance / distance, held at its value from maxDistance on
  Linear = 1,       // from full at minDistance to silent at maxDistance
};

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  float volume = 1;       // linear 0..1
  float pitch = 1;        // playback rate (1 = as recorded), 0..10; also speeds the play position
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;  // plays the clip whenever the source becomes enabled
  int priority = 128;       // 0 (most important) .. 256; when voices run out the least important go quiet
  float spatialBlend = 0;   // 0: 2D (no panning, no distance fade), 1: fully 3D
  float minDistance = 1;    // metres; full volume within
  float maxDistance = 500;  // metres; see AudioRolloffMode
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;  // none: straight to the listener

  const std::shared_ptr<AudioClip>& clip() const { return main_.clip; }
  // A different clip stops what the source plays.
  void SetClip(std::shared_ptr<AudioClip> clip);

  // From the start (or from the position set while stopped). Restarts a playing clip. A source
  // that is disabled or on an inactive object does not play (warning).
  void Play();
  // Stops the clip and every one-shot; the position goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once over whatever the source plays, at volume * volumeScale. Stop ends it.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

  // True while the clip or a one-shot plays (not while paused). A clip that has run to its end
  // (and does not loop) stops by itself.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  // Play position of the clip, in seconds (time) or frames of the clip (timeSamples). Setting
  // it seeks; values outside the clip are clamped.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int frames);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioDevice;
  // One sounding clip: the source's own or a one-shot.
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double position = 0;   // frames of the clip
    float volumeScale = 1;
    unsigned voiceId = 0;  // the device's voice while it has one (0: none)
    bool seek = true;      // the device must start its voice from `position`
  };
  // Moves the play positions on by `seconds` of mixed time; ends what ran out.
  void Advance(double seconds);
  float EffectivePitch() const;

  AudioDevice* device_ = nullptr;
  Voice main_;
  std::vector<Voice> oneShots_;
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace engine
