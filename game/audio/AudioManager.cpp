/*
 * Plays single sounds on sources of their own and music on one shared source. PlayWorldSound
 * checks the request, gets a source and sets it up; a plain set then plays at once and joins
 * currentClips, which FixedUpdate clears of finished sources, while an advanced set goes to
 * AdvancedSoundManagement. That starts the music routine, which plays a track, hands its end to
 * the fade-out source and calls AdvancedSoundManagement again for the next. The static record of
 * the last set and clip is what keeps the same music from being restarted.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredAudioClipsAdvanced.h"
#include "game/audio/ConfiguredMusic.h"
#include "game/audio/MusicConfigurations.h"

using engine::AudioSource;
using engine::Log;

engine::Ref<AudioManager> AudioManager::instance;
engine::Ref<engine::SceneObject> AudioManager::clipObj;
engine::Ref<AudioSource> AudioManager::source;
std::shared_ptr<engine::AudioClip> AudioManager::lastPlayedClipMusic;
std::shared_ptr<ConfiguredAudioClipsAdvanced> AudioManager::lastPlayedMusic;

namespace {

// Where the ears are for the 3D rule: the main camera, or the world origin without one (where
// the listener's ears are when there is no listener either).
engine::Vector3 CameraPosition() {
  engine::Runtime* r = engine::Runtime::Current();
  engine::SceneObject* camera = r ? r->FindWithTag("MainCamera") : nullptr;
  return camera ? camera->transform().position() : engine::Vector3(0, 0, 0);
}

// The clamp lets a fade overshoot its duration on the last frame and still end exactly on b.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// A null clip is never held, so an empty slot in a set does not match the cleared
// lastPlayedClipMusic.
bool Holds(const ConfiguredAudioClips& set, const std::shared_ptr<engine::AudioClip>& clip) {
  return clip && std::find(set.clips.begin(), set.clips.end(), clip) != set.clips.end();
}

// Music sets are told apart by identity: the shared set itself when it is shared (the ones in
// a music configuration are), else a copy made for this request.
std::shared_ptr<ConfiguredAudioClipsAdvanced> SharedMusic(ConfiguredAudioClipsAdvanced& set) {
  // The lock gives null for a set not owned by a shared_ptr. Its copy is new on every request, so
  // the identity test in AdvancedSoundManagement cannot match it and the clip test has to.
  if (auto shared = std::dynamic_pointer_cast<ConfiguredAudioClipsAdvanced>(set.weak_from_this().lock())) return shared;
  return set.CloneAdvanced();
}

}  // namespace

void AudioManager::Awake() {
  engine::Runtime* r = engine::Runtime::Current();
  // A second manager removes itself before subscribing. Its subscribed_ stays null, so its
  // OnDestroy leaves the scene event alone.
  if (instance && instance.Get() != this) {
    Log::Error("Удали инстанс AudioMaanger когда закончишь со сцены : " + r->scenes().activeSceneName());
    engine::Destroy(this);
    return;
  }
  instance = this;
  subscribed_ = &r->scenes();
  subscribed_->sceneLoaded.Add(this, &AudioManager::OnSceneLoaded);
  if (!m_audioSource) m_audioSource = gameObject()->AddComponent<AudioSource>();
}

void AudioManager::OnDestroy() {
  // Uses the pointer kept by Awake rather than asking for the current runtime again, so the
  // listener is removed from the manager it was added to.
  if (subscribed_) subscribed_->sceneLoaded.Remove(this, &AudioManager::OnSceneLoaded);
  subscribed_ = nullptr;
}

void AudioManager::OnSceneLoaded(const std::string&) { lastPlayedMusic.reset(); }

AudioManager* AudioManager::Get() {
  if (!instance) {
    engine::SceneObject* obj = engine::CreateObject("AudioManager");
    obj->AddComponent<AudioManager>();  // its Awake makes it the instance
  }
  return instance.Get();
}

AudioSource* AudioManager::PlayWorldSound(ConfiguredAudioClips* configuredAudio, int clipIndex, bool pitchByDistance) {
  if (!configuredAudio) {
    Log::Error("[Audio] no configured audio to play");
    return nullptr;
  }
  ConfiguredAudioClips& set = *configuredAudio;
  // Also rejects an empty slot. The checks come before GetSourceByAudioType, so a bad request
  // leaves no new object behind.
  if (clipIndex < 0 || clipIndex >= static_cast<int>(set.clips.size()) || !set.clips[clipIndex]) {
    Log::Error("Cant find clip at index: " + std::to_string(clipIndex));
    return nullptr;
  }
  auto* music = dynamic_cast<ConfiguredAudioClipsAdvanced*>(configuredAudio);
  AudioSource* src = GetSourceByAudioType(set);
  if (!src) {
    Log::Error("Source is null");
    return nullptr;
  }

  src->SetClip(set.clips[clipIndex]);
  // The set's pitch is added to the source's own and does not replace it. With a source at 1, a
  // variance of 0.1 and a set pitch of 0.2, the result lies between 1.1 and 1.3. A set pitch of
  // zero or less adds nothing.
  float pitch = src->pitch + engine::Random::Range(-set.pitchVariance, set.pitchVariance);
  if (set.pitch > 0) pitch += set.pitch;
  src->pitch = pitch;

  const engine::Vector3 offset = CameraPosition() - set.clipWorldPosition;
  // Squared distance over 500, so no square root is needed. At 10 m, d is 100 / 500 = 0.2 and the
  // pitch drops by 0.2 / 1.2, about 0.17; at 25 m, d is 1.25 and the sound is dropped. With
  // pitchByDistance false, neither the drop nor the cutoff applies.
  const float d = glm::dot(offset, offset) / MAX_AUDIO_DISTANCE;
  if (pitchByDistance && set.worldPlayType == ConfiguredAudioClips::EAudioPlayType::Play3D) {
    if (d > 1) {
      if (!music) engine::Destroy(src->gameObject());  // made for this play only
      return nullptr;
    }
    src->pitch -= d / 1.2f;
  }

  MusicConfigurations* config = MusicConfigurations::m_musicConfigurations.Get();
  // A group already on the source wins, then the set's own, then the configuration's effects
  // group. For music this is provisional: the music routine assigns the group again.
  if (set.m_audioMixerGroup && !src->outputAudioMixerGroup)
    src->outputAudioMixerGroup = set.m_audioMixerGroup;
  else if (!src->outputAudioMixerGroup && config)
    src->outputAudioMixerGroup = config->sfxGroup;

  src->loop = set.loop;
  src->volume = set.volume;
  AudioManager* manager = Get();
  if (set.worldPlayType == ConfiguredAudioClips::EAudioPlayType::Play3D) {
    // Heard from where it was played, through the listener on the camera; the template's blend
    // is kept for 2D sets, which play at the origin.
    src->spatialBlend = 1;
    src->minDistance = 1;
    src->maxDistance = 10;
    // Counted before this source joins the list, so with an empty list the priority is 1.
    src->priority = static_cast<int>(manager->currentClips.size()) + 1;
  } else {
    src->priority = 0;
  }

  // The music source must stay out of currentClips: FixedUpdate destroys the whole object of a
  // stopped source, and for music that object is the manager's own.
  if (music) {
    Log::Info("play advanced clips: " + set.clipDescription);
    AdvancedSoundManagement(SharedMusic(*music), src, false);
  } else {
    src->Play();
    manager->currentClips.push_back(src);
  }
  return src;
}

AudioSource* AudioManager::GetSourceByAudioType(ConfiguredAudioClips& clips) {
  // All advanced sets share the manager's source, so settings left by one request are still there
  // at the next.
  if (dynamic_cast<ConfiguredAudioClipsAdvanced*>(&clips)) return Get()->m_audioSource.Get();
  MusicConfigurations* config = MusicConfigurations::m_musicConfigurations.Get();
  engine::SceneObject* obj = nullptr;
  AudioSource* src = nullptr;
  if (!config) {
    obj = engine::CreateObject("audio_" + clips.clipDescription);
    src = obj->AddComponent<AudioSource>();
  } else {
    obj = engine::Instantiate(config->audioSource, clips.clipWorldPosition, engine::Quaternion(1, 0, 0, 0));
    src = obj ? obj->GetComponent<AudioSource>() : nullptr;
    if (obj && !src) {
      Log::Warning("The sound source template " + config->audioSource->assetPath() + " has no AudioSource");
      // The copy is useless without a source, and no caller would get a pointer to remove it by,
      // so it goes at once.
      engine::Destroy(obj);
    }
  }
  clipObj = obj;
  source = src;
  return src;
}

bool AudioManager::AdvancedSoundManagement(std::shared_ptr<ConfiguredAudioClipsAdvanced> configuredAudio,
                                           AudioSource* managedSource, bool playTheSame) {
  if (!configuredAudio) {
    Log::Error("[Audio] no configured audio to play");
    return false;
  }
  // The music routine passes playTheSame for its own track changes, since the set it hands on is
  // its working copy and holds the clip just played. Both tests would otherwise be in its way.
  if (!playTheSame) {
    if (lastPlayedMusic == configuredAudio) {
      Log::Info("Skip play music, play the same music again");
      return false;
    }
    if (Holds(*configuredAudio, lastPlayedClipMusic)) {
      Log::Info("Advanced audio has same clip that we play before in array, cant play the same clips");
      return false;
    }
  }
  AudioManager* manager = Get();
  // On a track change the routine stopped here is the one making the call. The set is taken by
  // value, so it does not depend on that routine's copy. The flag is not cleared when a routine
  // ends, so the handle may belong to one already finished.
  if (manager->musicRoutineStarted_) {
    manager->StopRoutine(manager->m_currentGlobalMusicRoutine);
    Log::Info("<color=red>[Restart playing music]</color>");
  }
  manager->musicRoutineStarted_ = true;
  manager->m_currentGlobalMusicRoutine =
      manager->StartRoutine(manager->IMusicManagementroutine(std::move(configuredAudio), managedSource));
  return true;
}

void AudioManager::PlayDelayedSound(ConfiguredAudioClips* clip, int index, float delay, bool pitchByDistance) {
  // The routine keeps the set: the object holding it may be gone before the delay is over.
  std::shared_ptr<ConfiguredAudioClips> kept;
  if (clip) {
    // A shared set is kept as it is, so changes made during the delay are heard; any other is
    // copied as it stands now. A null set passes through, and PlayWorldSound logs it after the
    // delay.
    kept = clip->weak_from_this().lock();
    if (!kept) kept = clip->Clone();
  }
  StartRoutine(PlayRoutine(std::move(kept), index, delay, pitchByDistance));
}

engine::Routine AudioManager::PlayRoutine(std::shared_ptr<ConfiguredAudioClips> clip, int index, float delay,
                                          bool pitchByDistance) {
  co_await engine::WaitSeconds(delay);
  PlayWorldSound(clip.get(), index, pitchByDistance);
}

// Plays one track from start to hand-over. The working copy carries the track index and the
// cleared random flag from one run to the next, so a playlist is a chain of runs, not a loop in
// here.
engine::Routine AudioManager::IMusicManagementroutine(std::shared_ptr<ConfiguredAudioClipsAdvanced> musicClips,
                                                      engine::Ref<AudioSource> _managedSource) {
  const int index = musicClips->currentMusicClipIndex;
  const int count = static_cast<int>(musicClips->clips.size());
  lastPlayedClipMusic = index >= 0 && index < count ? musicClips->clips[index] : nullptr;
  // From the second track on this is the working copy, not the configured set. A new request for
  // that set is then recognised by the clip it holds, no longer by identity.
  lastPlayedMusic = musicClips;
  // Track changes advance this copy, never the configured set.
  std::shared_ptr<ConfiguredAudioClipsAdvanced> copy = musicClips->CloneAdvanced();
  m_musicClip = copy;

  std::shared_ptr<engine::AudioClip> track = lastPlayedClipMusic;
  if (copy->playRandom && count > 0) {
    track = copy->clips[engine::Random::Range(0, count)];
    copy->playRandom = false;  // only the first track is random
  }
  if (!track) {
    Log::Error("Cant find clip at index: " + std::to_string(index));
    co_return;
  }
  managedSource = _managedSource;
  AudioSource* src = _managedSource.Get();
  if (!src) {
    Log::Error("Source is null");
    co_return;
  }
  src->SetClip(track);
  // Undoes the variation PlayWorldSound added. The source is reused, so the offsets would
  // otherwise add up from one request to the next.
  src->pitch = 1;
  MusicConfigurations* config = MusicConfigurations::m_musicConfigurations.Get();
  // Assigned outright, unlike in PlayWorldSound, so the effects group that may have been set there
  // does not stay on the music.
  src->outputAudioMixerGroup = copy->m_audioMixerGroup ? copy->m_audioMixerGroup : config ? config->musicGroup : nullptr;
  src->Play();
  // The start position is a fraction of the track: 0.25 of a 120 s track starts at 30 s.
  src->SetTime(track->length() * copy->clipNormalizedStartPosition);

  if (copy->fadeInClip) {
    // Despite its name, fadeSpeed is used as a duration in seconds: with 2, the volume is a
    // quarter of the set's after 0.5 s of game time.
    const float duration = musicClips->fadeSpeed;
    float timer = 0;
    src->volume = 0;
    while (timer < duration) {
      timer += engine::Time::deltaTime();
      src->volume = Lerp(0, copy->volume, timer / duration);
      co_await engine::NextFrame();
      // The source can be destroyed during any wait, so it is fetched again after each one and the
      // routine ends if it is gone.
      if (!(src = _managedSource.Get())) co_return;
    }
  }

  const float length = track->length();
  // The change comes at nine tenths of the track, at 180 s of 200 s, leaving the last tenth for
  // the fade-out. A length of zero skips the wait and avoids the division.
  while (length > 0 && src->time() / length < 0.9f) {
    co_await engine::NextFrame();
    if (!(src = _managedSource.Get())) co_return;
  }

  // The rest of the track fades out on the second source while the next one starts here, so
  // the music never stops between tracks (a fade-out run on this source past the track's end
  // left seconds of silence).
  if (copy->fadeOutClip) HandOverForFadeOut(*src, src->volume);

  // Stopping must follow the hand-over, which returns without doing anything when the source is
  // not playing.
  src->Stop();
  copy->IncrementMusicClipIndex();
  // Starts this routine afresh on the next track (and stops this one).
  AdvancedSoundManagement(copy, src, true);
}

void AudioManager::HandOverForFadeOut(AudioSource& from, float volume) {
  const std::shared_ptr<engine::AudioClip>& clip = from.clip();
  if (!clip || !from.isPlaying()) return;
  if (!m_fadeOutSource) m_fadeOutSource = gameObject()->AddComponent<AudioSource>();
  AudioSource* out = m_fadeOutSource.Get();
  if (!out) return;
  out->playOnAwake = false;
  out->SetClip(clip);
  out->pitch = from.pitch;
  out->loop = false;
  out->spatialBlend = from.spatialBlend;
  out->outputAudioMixerGroup = from.outputAudioMixerGroup;
  out->volume = volume;
  // The position is read first and set after Play, so the second source picks up the track where
  // this one leaves it.
  const float at = from.time();
  out->Play();
  out->SetTime(at);
  // Down to nothing by the end of the track, and within the usual 6.5 s.
  const float left = std::max(0.0f, clip->length() - at) / std::max(0.01f, std::abs(out->pitch));
  // There is one fade-out source, so an earlier fade still running must stop, or two routines
  // would write its volume.
  if (fadeOutRoutineStarted_) StopRoutine(m_fadeOutRoutine);
  fadeOutRoutineStarted_ = true;
  // At normal pitch, a 200 s track handed over at 180 s has 20 s left and fades over 6.5 s; a 30 s
  // track handed over at 27 s fades over its last 3 s.
  m_fadeOutRoutine = StartRoutine(IFadeOutRoutine(m_fadeOutSource, volume, std::min(kMaxFadeOut, left)));
}

// Counts unscaled time, unlike the fade-in, so the outgoing track still fades while game time is
// slowed or stopped. It gives up when the source is gone or has stopped playing.
engine::Routine AudioManager::IFadeOutRoutine(engine::Ref<AudioSource> fading, float from, float duration) {
  float elapsed = 0;
  while (elapsed < duration) {
    AudioSource* s = fading.Get();
    if (!s || !s->isPlaying()) co_return;
    s->volume = Lerp(from, 0, elapsed / duration);
    co_await engine::NextFrame();
    elapsed += engine::Time::unscaledDeltaTime();
  }
  // The fade may end well before the track does, so the source is stopped rather than left running
  // silently.
  if (AudioSource* s = fading.Get()) s->Stop();
}

// Without a configuration, or a set for the active scene, it logs an error and leaves whatever is
// playing alone.
void AudioManager::PlayLevelMusic() {
  if (!MusicConfigurations::m_musicConfigurations) {
    Log::Error("Music configuration empty");
    return;
  }
  auto set = ConfiguredMusic::GetAudioClipsByPlayType(ConfiguredAudioClipsAdvanced::EMusicPhilter::All,
                                                      engine::Runtime::Current()->scenes().activeSceneName());
  if (!set) {
    Log::Error("[Audio] no configured audio to play");
    return;
  }
  set->Play();
}

void AudioManager::PlayNextTrack() {
  if (instance) instance->PlayNextTrackInst();
}

void AudioManager::PlayNextTrackInst() {
  if (m_musicClip) m_musicClip->IncrementMusicClipIndex();
  AdvancedSoundManagement(m_musicClip, managedSource.Get(), false);
}

// Both records must go, as either one is enough for a refusal. The music now playing is not
// stopped.
void AudioManager::ClearMusicData() {
  lastPlayedClipMusic.reset();
  lastPlayedMusic.reset();
}

bool AudioManager::StopClip(const ConfiguredAudioClips& clip) {
  // Reads instance instead of calling Get, so a request to stop does not create a manager.
  AudioManager* manager = instance.Get();
  if (!manager) return false;
  auto& list = manager->currentClips;
  for (auto it = list.begin(); it != list.end(); ++it) {
    AudioSource* s = it->Get();
    // The match is by clip, not by set, so a source started from another set with the same clip
    // also counts. Music is not in this list and cannot be stopped here.
    if (!s || !Holds(clip, s->clip())) continue;
    Log::Info("Stop play source: " + s->name());
    engine::Destroy(s);
    list.erase(it);
    return true;
  }
  return false;
}

void AudioManager::FixedUpdate() {
  // Cleared first, so the list holds only what this step removes.
  sOldAudio.clear();
  for (auto it = currentClips.begin(); it != currentClips.end();) {
    AudioSource* s = it->Get();
    if (s && !s->isPlaying()) {
      sOldAudio.push_back(*it);
      engine::Destroy(s->gameObject());
      it = currentClips.erase(it);
    } else {
      ++it;  // still playing, or already gone
    }
  }
}

SERPENT_REGISTER(AudioManager) {
  type.Field("WaitBeforePlay", &AudioManager::WaitBeforePlay);
  type.Field("m_audioSource", &AudioManager::m_audioSource);
  type.Method("PlayLevelMusic", &AudioManager::PlayLevelMusic);
  // Both names lead to the instance method, so a call by either name acts on the object it is
  // bound to.
  type.Method("PlayNextTrack", &AudioManager::PlayNextTrackInst);
  type.Method("PlayNextTrackInst", &AudioManager::PlayNextTrackInst);
  type.Method("ClearMusicData", &AudioManager::ClearMusicData);
}
