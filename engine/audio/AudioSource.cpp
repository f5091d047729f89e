/*
 * Tracks what one source is playing as positions in sample frames, for a main clip and a list of
 * overlapping one-shots that share its pause state and pitch. OnEnable signs in with the device
 * and OnDisable stops and signs out; between them Play and PlayOneShot start sounds, and Advance
 * moves them on and ends them. Jumps in position, and resuming by Play or UnPause, set a voice's
 * seek flag, while ordinary advancing and loop wraps leave it alone.
 */
#include "engine/audio/AudioMixerGroupCodec.h"
#include "engine/data/TypeRegistry.h"
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
  // device_ is still set only when OnDisable has not run since the last enable.
  if (device_) device_->RemoveSource(this);
}

void AudioSource::OnEnable() {
  Runtime* r = Runtime::Current();
  if (!r) return;
  device_ = &r->Module<AudioDevice>();
  device_->AddSource(this);
  // device_ has to be set first, or Play would only warn and return.
  if (playOnAwake && main_.clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (device_) device_->RemoveSource(this);
  device_ = nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == main_.clip) return;
  playing_ = false;
  main_.clip = std::move(clip);
  main_.position = 0;
  main_.seek = true;
  // One-shots outlive the clip change, so a pause stays while any remain.
  if (oneShots_.empty()) paused_ = false;
}

void AudioSource::Play() {
  if (!device_) {
    Log::Warning("Can not play a disabled audio source", this);
    return;
  }
  if (!main_.clip) return;
  // A position set while stopped is where the clip starts; a playing clip starts over.
  if (playing_) main_.position = 0;
  playing_ = true;
  paused_ = false;
  main_.seek = true;
  for (auto& v : oneShots_) v.seek = true;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  main_.position = 0;
  main_.seek = true;
  oneShots_.clear();  // their voices go back to the device at its next mix
}

void AudioSource::Pause() {
  // Leaves playing_ set, so UnPause carries on from the same position while Play starts the clip
  // over.
  if (isPlaying()) paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  main_.seek = true;
  for (auto& v : oneShots_) v.seek = true;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) {
    Log::Warning("PlayOneShot was called with no audio clip", this);
    return;
  }
  if (!device_) {
    Log::Warning("Can not play a disabled audio source", this);
    return;
  }
  Voice v;
  v.clip = std::move(clip);
  v.volumeScale = volumeScale;
  oneShots_.push_back(std::move(v));
  paused_ = false;
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

float AudioSource::time() const {
  return main_.clip ? static_cast<float>(main_.position / main_.clip->frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (!main_.clip || !std::isfinite(seconds)) return;
  // At 44100 Hz, 0.5 s becomes frame 22050; times outside the clip land on its start or end.
  main_.position = std::clamp(static_cast<double>(seconds) * main_.clip->frequency(), 0.0,
                              static_cast<double>(main_.clip->samples()));
  main_.seek = true;
}

int AudioSource::timeSamples() const { return static_cast<int>(main_.position); }

void AudioSource::SetTimeSamples(int frames) {
  if (!main_.clip) return;
  main_.position = std::clamp(frames, 0, main_.clip->samples());
  main_.seek = true;
}

float AudioSource::EffectivePitch() const {
  if (!(pitch > 0)) return 0.0f;  // negative and NaN hold the sound where it is
  return std::min(pitch, 10.0f);
}

void AudioSource::Advance(double seconds) {
  if (paused_ || seconds <= 0) return;
  // Clip seconds covered: pitch 2 over 0.5 s is 1 s, or 44100 frames at 44100 Hz.
  const double rate = EffectivePitch() * seconds;
  if (playing_ && main_.clip) {
    const double length = main_.clip->samples();
    main_.position += rate * main_.clip->frequency();
    if (main_.position >= length) {
      if (loop) {
        // Keeps the overshoot: frame 1200 of a 1000-frame clip becomes 200, so loops do not drift.
        main_.position = std::fmod(main_.position, length);
      } else {
        playing_ = false;
        // Back to the start, so the next Play begins there.
        main_.position = 0;
        main_.seek = true;
      }
    }
  }
  // One-shots ignore loop and are dropped once they reach their end.
  for (auto& v : oneShots_) v.position += rate * v.clip->frequency();
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](const Voice& v) { return v.position >= v.clip->samples(); }),
                  oneShots_.end());
}

SERPENT_REGISTER(AudioSource) {
  RegisterEnum<AudioRolloffMode>({{"Logarithmic", 0}, {"Linear", 1}});
  // Goes through SetClip so that a new clip stops and rewinds the old one; the rest are written
  // straight to the members.
  type.Property<std::shared_ptr<AudioClip>>("clip", [](AudioSource& s, const std::shared_ptr<AudioClip>& c) { s.SetClip(c); });
  type.Field("volume", &AudioSource::volume);
  type.Field("pitch", &AudioSource::pitch);
  type.Field("loop", &AudioSource::loop);
  type.Field("mute", &AudioSource::mute);
  type.Field("playOnAwake", &AudioSource::playOnAwake);
  type.Field("priority", &AudioSource::priority);
  type.Field("spatialBlend", &AudioSource::spatialBlend);
  type.Field("minDistance", &AudioSource::minDistance);
  type.Field("maxDistance", &AudioSource::maxDistance);
  type.Field("rolloffMode", &AudioSource::rolloffMode);
  type.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
}

}  // namespace engine
