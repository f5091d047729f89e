/*
 * Forwards the scene's ears and the global volume to the current runtime's AudioDevice, signing
 * listeners in and out as they are enabled and disabled.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Runtime.h"

namespace engine {

float AudioListener::volume() {
  Runtime* r = Runtime::Current();
  return r ? r->Module<AudioDevice>().listenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float v) {
  if (Runtime* r = Runtime::Current()) r->Module<AudioDevice>().SetListenerVolume(v);
}

void AudioListener::OnEnable() {
  if (Runtime* r = Runtime::Current()) r->Module<AudioDevice>().AddListener(this);
}

void AudioListener::OnDisable() {
  // With no device found there is no listener list to leave.
  if (Runtime* r = Runtime::Current())
    if (AudioDevice* d = r->FindModule<AudioDevice>()) d->RemoveListener(this);
}

SERPENT_REGISTER(AudioListener) {}

}  // namespace engine
