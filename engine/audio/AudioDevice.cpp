/*
 * Plays the runtime's AudioSources through OpenAL. At the end of a frame OnFrameEnd places the
 * listener, ranks the clips that want to be heard, hands Impl's voices to the first of them,
 * updates those voices, renders the block in loopback output and then moves the sources' positions
 * on. Impl owns the OpenAL objects; an AudioSource keeps only voice ids, which must match the slot
 * owners. Without an output the positions still move, so sounds keep their time in silence. The
 * constructor copies the settings, so they have to be set before it runs.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

AudioDeviceSettings& Settings() {
  static AudioDeviceSettings s;
  return s;
}

// Our frame is left-handed (+z forward); OpenAL's is right-handed (-z forward).
Vector3 ToAl(const Vector3& v) { return {v.x, v.y, -v.z}; }

// Loopback blocks are rendered in pieces of at most this many frames.
constexpr int kMaxBlock = 4096;

}  // namespace

// The sound-library side: device, context, voices (OpenAL sources) and uploaded clips.
struct AudioDevice::Impl {
  AudioOutput output = AudioOutput::None;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  int frequency = 0;
  // FreeSlot lowers this when the library makes fewer sources.
  int maxVoices = 0;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  bool perSourceDistanceModel = false;
  bool sourceRadius = false;

  double pendingFrames = 0;  // the fraction of a frame not rendered yet
  int64_t rendered = 0;
  std::vector<float> block;
  std::vector<int16_t> pcm;
  // One scratch buffer for all streamed voices; alBufferData copies it, so it can be refilled at
  // once.
  std::vector<int16_t> streamPcm;
  WavWriter capture;
  BlockTap tap;

  // A voice: one OpenAL source, lent to one of a source's clips while it is heard.
  struct Slot {
    ALuint source = 0;
    // Null marks a free slot. OnFrameEnd reads through it, so RemoveSource has to run before a
    // source is destroyed.
    AudioSource* owner = nullptr;
    std::shared_ptr<AudioClip> clip;  // keeps the attached buffer's clip alive
    // Set during one OnFrameEnd for the slots that keep a voice; the rest are released.
    bool marked = false;
    // A streamed clip plays from a short queue of buffers refilled as they are heard.
    std::unique_ptr<AudioClip::Reader> stream;
    // Made on the slot's first stream and kept for later ones; a zero first name means they are
    // not made yet.
    std::array<ALuint, 4> streamBuffers{};
    bool streamEnded = false;
  };
  std::vector<Slot> slots;  // voice id = index + 1
  struct Buffer {
    // Weak, so the cache does not keep samples alive and can see that they have gone.
    std::weak_ptr<const std::vector<int16_t>> data;
    ALuint buffer = 0;
  };
  std::map<int, Buffer> buffers;  // by clip instance id (never reused)
  bool reportedUploadError = false;
  long framesSinceSweep = 0;

  // OpenAL calls act on the current context, which other code in the process may have changed.
  void MakeCurrent() const {
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  bool OpenDevice(const AudioDeviceSettings& s, std::string& why) {
    device = alcOpenDevice(s.deviceName.empty() ? nullptr : s.deviceName.c_str());
    if (!device) {
      why = s.deviceName.empty() ? "no default sound device" : "no sound device named \"" + s.deviceName + "\"";
      return false;
    }
    // Pairs ended by 0. Any voice may turn out mono or stereo, so the full number is asked of
    // both.
    const ALCint attrs[] = {ALC_MONO_SOURCES, maxVoices, ALC_STEREO_SOURCES, maxVoices, 0};
    return CreateContext(attrs, why);
  }

  bool OpenLoopback(const AudioDeviceSettings& s, std::string& why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      why = "the sound library has no loopback device";
      return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !renderSamples) {
      why = "the loopback functions are missing";
      return false;
    }
    device = open(nullptr);
    if (!device) {
      why = "the loopback device did not open";
      return false;
    }
    const int rate = std::clamp(s.loopbackFrequency, 8000, 192000);
    if (!supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      why = "the loopback device cannot render " + std::to_string(rate) + " Hz stereo";
      return false;
    }
    // No HRTF and no limiter: the mix must be plain and the same on every machine.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                            ALC_MONO_SOURCES, maxVoices, ALC_STEREO_SOURCES, maxVoices, 0};
    return CreateContext(attrs, why);
  }

  bool CreateContext(const ALCint* attrs, std::string& why) {
    context = alcCreateContext(device, attrs);
    if (!context) {
      why = "the sound library refused a context";
      return false;
    }
    alcMakeContextCurrent(context);
    ALCint rate = 0;
    // The rate is read back, as the device may not run at the one asked for.
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    frequency = rate;
    perSourceDistanceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
    sourceRadius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS");
    if (perSourceDistanceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Poses jump from frame to frame; no Doppler.
    alDopplerFactor(0.0f);
    return true;
  }

  // Also clears up a half-made device, and a second call finds nothing to do. Sources go before
  // buffers, since OpenAL does not delete a buffer still attached to a source, and the context
  // goes before its device.
  void Close() {
    if (context) {
      MakeCurrent();
      for (auto& s : slots) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        alDeleteSources(1, &s.source);
        if (s.streamBuffers[0]) alDeleteBuffers(static_cast<ALsizei>(s.streamBuffers.size()), s.streamBuffers.data());
        s.stream.reset();
      }
      for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    slots.clear();
    buffers.clear();
    if (device) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }

  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip->GetInstanceID());
    // A hit needs the samples to be alive too; an entry whose samples have gone is deleted and the
    // clip uploaded afresh.
    if (it != buffers.end() && !it->second.data.expired()) return it->second.buffer;
    if (it != buffers.end()) {
      alDeleteBuffers(1, &it->second.buffer);
      buffers.erase(it);
    }
    // Drops an older error so the test below sees only this upload.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto& data = clip->data();
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      // Said once per device: a refused clip leaves its slot without a clip, so OnFrameEnd tries
      // again in the next frame.
      if (!reportedUploadError) Log::Error("[Audio] the sound library refused the clip " + clip->name());
      reportedUploadError = true;
      return 0;
    }
    buffers[clip->GetInstanceID()] = {clip->sharedData(), buffer};
    return buffer;
  }

  // Frees the uploads of clips that have gone.
  void SweepBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.data.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A free voice id, making an OpenAL source if there is room; 0 when there is none.
  unsigned FreeSlot() {
    for (size_t i = 0; i < slots.size(); ++i)
      if (!slots[i].owner) return static_cast<unsigned>(i + 1);
    if (static_cast<int>(slots.size()) >= maxVoices) return 0;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      maxVoices = static_cast<int>(slots.size());  // the library's limit is lower than ours
      return 0;
    }
    // The library caps a source's gain at 1 by default, which would flatten volumes above that.
    alSourcef(source, AL_MAX_GAIN, 16.0f);
    slots.push_back({source, nullptr, nullptr, false, nullptr, {}, false});
    return static_cast<unsigned>(slots.size());
  }

  // Keeps the OpenAL source and its stream buffers for the next owner. The voice ids held by the
  // old owner are the caller's to clear.
  void ReleaseSlot(Slot& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    s.owner = nullptr;
    s.clip.reset();
    s.stream.reset();
  }

  // About 0.2 s of sound a buffer: four cover a slow frame, one decode is a few hundred
  // microseconds.
  static constexpr int kStreamFrames = 8192;

  // The next chunk of a streamed voice into `buffer`; false once nothing is left (the clip ended
  // and does not loop, or its data is damaged: said once).
  bool FillStream(Slot& s, ALuint buffer, bool loop) {
    if (s.streamEnded) return false;
    const int channels = s.clip->channels();
    streamPcm.resize(static_cast<size_t>(kStreamFrames) * static_cast<size_t>(channels));
    int filled = 0;
    bool rewound = false;
    // Goes round again for short reads and for loops: with 3000 frames left of a looping clip, the
    // buffer gets those and then 5192 from the start.
    while (filled < kStreamFrames) {
      const int got = s.stream->Read(streamPcm.data() + filled * channels, kStreamFrames - filled);
      if (got < 0) {
        Log::Error("[Audio] " + s.clip->name() + ": Ogg file " + s.stream->error);
        s.streamEnded = true;
        break;
      }
      if (got > 0) {
        filled += got;
        rewound = false;
        continue;
      }
      // At the end: a looping clip goes on from its start, unless that gives nothing either.
      if (!loop || rewound || !s.stream->Seek(0)) {
        s.streamEnded = true;
        break;
      }
      // Still set at the next empty read, it shows that the clip gives nothing from its start, and
      // the loop ends instead of spinning.
      rewound = true;
    }
    // A partly filled buffer still counts and is played; the call after it returns false through
    // streamEnded.
    if (filled == 0) return false;
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, streamPcm.data(),
                 static_cast<ALsizei>(static_cast<size_t>(filled) * static_cast<size_t>(channels) * sizeof(int16_t)),
                 s.clip->frequency());
    return true;
  }

  // Starts a streamed voice at `position` (frames of the clip).
  void StartStream(Slot& s, const std::shared_ptr<AudioClip>& clip, double position, bool loop) {
    alSourceStop(s.source);
    // Buffer 0 empties the queue of a stopped source, so all four buffers are free to be filled
    // again.
    alSourcei(s.source, AL_BUFFER, 0);
    if (!s.streamBuffers[0]) alGenBuffers(static_cast<ALsizei>(s.streamBuffers.size()), s.streamBuffers.data());
    // The open reader is kept for a seek within the same clip, which saves reading the headers
    // again.
    if (!s.stream || s.clip != clip) s.stream = clip->OpenReader();
    s.clip = clip;
    s.streamEnded = !s.stream->Seek(static_cast<int>(position));
    if (s.streamEnded) Log::Error("[Audio] " + clip->name() + ": Ogg file " + s.stream->error);
    int queued = 0;
    for (ALuint b : s.streamBuffers) {
      if (!FillStream(s, b, loop)) break;
      alSourceQueueBuffers(s.source, 1, &b);
      ++queued;
    }
    if (queued > 0) alSourcePlay(s.source);
  }

  // Refills what the voice has played; restarts it if it ran dry while more was to come.
  void FeedStream(Slot& s, bool loop) {
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    // Buffers come back in the order they were queued, so refilling them one by one keeps the
    // sound in order. One that gets no data stays out of the queue.
    for (; processed > 0; --processed) {
      ALuint b = 0;
      alSourceUnqueueBuffers(s.source, 1, &b);
      if (FillStream(s, b, loop)) alSourceQueueBuffers(s.source, 1, &b);
    }
    ALint state = 0, queued = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    // A source stops by itself once it has played its whole queue, as after a slow frame, and has
    // to be started again when there is new sound.
    if (state != AL_PLAYING && queued > 0) alSourcePlay(s.source);
  }

  void Render(int frames) {
    while (frames > 0) {
      const int n = std::min(frames, kMaxBlock);
      block.assign(static_cast<size_t>(n) * 2, 0.0f);
      renderSamples(device, block.data(), n);
      if (tap) tap(block.data(), n, 2);
      if (capture.isOpen()) {
        pcm.resize(block.size());
        // Clamped first, so a peak of 1.5 becomes 32767 and does not wrap round to a negative
        // sample.
        for (size_t i = 0; i < block.size(); ++i)
          pcm[i] = static_cast<int16_t>(std::lround(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f));
        capture.Write(pcm.data(), n);
      }
      rendered += n;
      frames -= n;
    }
  }
};

// Takes effect for devices made afterwards.
void AudioDevice::SetSettings(const AudioDeviceSettings& settings) { Settings() = settings; }
const AudioDeviceSettings& AudioDevice::settings() { return Settings(); }

AudioDevice::AudioDevice(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<Impl>()) {
  const AudioDeviceSettings s = Settings();
  // At least one voice and at most 255: a setting of 0 gives 1.
  impl_->maxVoices = std::clamp(s.maxVoices, 1, 255);
  std::string why;
  bool ok = false;
  switch (s.output) {
    case AudioOutput::Device: ok = impl_->OpenDevice(s, why); break;
    case AudioOutput::Loopback: ok = impl_->OpenLoopback(s, why); break;
    case AudioOutput::None: break;
  }
  if (ok) {
    impl_->output = s.output;
  } else {
    // OpenDevice and OpenLoopback can fail half way and leave what they opened; this closes it.
    // `output` stays None, and the device runs on without sound.
    impl_->Close();
    impl_->frequency = 0;
    if (s.output == AudioOutput::None)
      Log::Warning("[Audio] sound is turned off; sounds play silently");
    else
      Log::Warning("[Audio] no sound output (" + why + "); sounds play silently");
  }
  if (!s.captureFile.empty()) {
    if (impl_->output != AudioOutput::Loopback) {
      Log::Warning("[Audio] the mix is only written to " + s.captureFile + " in loopback output; nothing is written");
    } else {
      std::string error;
      if (!impl_->capture.Open(s.captureFile, 2, impl_->frequency, error))
        Log::Error("[Audio] cannot write the mix: " + error);
    }
  }
  // Hooked in last, so a frame cannot reach a device that is not set up.
  runtime_.AddHook(this);
}

AudioDevice::~AudioDevice() {
  runtime_.RemoveHook(this);
  // Sources may outlive the device, so they lose their pointer to it.
  for (AudioSource* s : sources_) s->device_ = nullptr;
  CloseCapture();
  impl_->Close();
}

AudioOutput AudioDevice::output() const { return impl_->output; }
int AudioDevice::frequency() const { return impl_->frequency; }
int64_t AudioDevice::renderedFrames() const { return impl_->rendered; }
void AudioDevice::SetBlockTap(BlockTap tap) { impl_->tap = std::move(tap); }

void AudioDevice::CloseCapture() {
  if (!impl_->capture.isOpen()) return;
  const std::string path = impl_->capture.path();
  if (!impl_->capture.Close()) Log::Error("[Audio] cannot finish the mix file " + path);
}

// NaN, infinities and negative values give 0; above 1 is allowed.
void AudioDevice::SetListenerVolume(float v) { listenerVolume_ = std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

void AudioDevice::AddSource(AudioSource* source) {
  // A source listed twice would be moved on twice in a frame.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioDevice::RemoveSource(AudioSource* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return;
  sources_.erase(it);
  ReleaseVoices(source);
  source->device_ = nullptr;
}

void AudioDevice::ReleaseVoices(AudioSource* source) {
  source->main_.voiceId = 0;
  for (auto& v : source->oneShots_) v.voiceId = 0;
  if (!impl_->context) return;
  impl_->MakeCurrent();
  for (auto& slot : impl_->slots)
    if (slot.owner == source) impl_->ReleaseSlot(slot);
}

void AudioDevice::AddListener(AudioListener* listener) {
  // Adding a listener again moves it to the back, and the last one is the ears.
  RemoveListener(listener);
  listeners_.push_back(listener);
}

void AudioDevice::RemoveListener(AudioListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AudioDevice::OnFrameEnd() {
  Impl& m = *impl_;
  const double delta = runtime_.time().unscaledDeltaTime;
  double seconds = delta;
  int frames = 0;
  if (m.output == AudioOutput::Loopback) {
    // Only whole frames are rendered and the rest is carried: 0.0165 s at 44100 Hz is 727.65
    // frames, so 727 now and 0.65 kept. The sources then move by exactly those 727 frames.
    m.pendingFrames += delta * m.frequency;
    frames = static_cast<int>(std::floor(m.pendingFrames));
    m.pendingFrames -= frames;
    seconds = static_cast<double>(frames) / m.frequency;
  }

  if (m.context) {
    m.MakeCurrent();
    // Ears.
    Vector3 position(0, 0, 0), forward(0, 0, 1), up(0, 1, 0);
    if (!listeners_.empty()) {
      const Transform& t = *listeners_.back()->transform();
      position = t.position();
      forward = t.forward();
      up = t.up();
    }
    const Vector3 p = ToAl(position), f = ToAl(forward), u = ToAl(up);
    const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, listenerVolume_);

    // Who is heard: every clip that plays, most important first, as many as there are voices.
    struct Wanted {
      AudioSource* source;
      AudioSource::Voice* voice;
      bool main;
    };
    std::vector<Wanted> wanted;
    for (AudioSource* s : sources_) {
      // A paused source asks for no voice and loses the one it has; when resumed, its clip starts
      // from the stored position.
      if (s->paused_) continue;
      if (s->playing_ && s->main_.clip) wanted.push_back({s, &s->main_, true});
      for (auto& v : s->oneShots_) wanted.push_back({s, &v, false});
    }
    // Lower values come first. The sort is stable, so equal priorities keep the order of sources_
    // and do not swap voices from frame to frame.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Wanted& a, const Wanted& b) { return a.source->priority < b.source->priority; });
    const size_t heard = std::min(wanted.size(), static_cast<size_t>(m.maxVoices));
    for (auto& slot : m.slots) slot.marked = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
      AudioSource::Voice& v = *wanted[i].voice;
      // An id is kept only if its slot exists, still belongs to this source and was not claimed by
      // another voice this frame.
      const bool valid = v.voiceId > 0 && v.voiceId <= m.slots.size() && m.slots[v.voiceId - 1].owner == wanted[i].source &&
                         !m.slots[v.voiceId - 1].marked;
      if (i < heard && valid) {
        m.slots[v.voiceId - 1].marked = true;
      } else {
        v.voiceId = 0;
      }
    }
    // Voices nobody keeps (stopped, ended, paused, outranked) fall silent.
    for (size_t k = 0; k < m.slots.size(); ++k) {
      auto& slot = m.slots[k];
      if (!slot.owner || slot.marked) continue;
      const unsigned id = static_cast<unsigned>(k + 1);
      // Stopped or paused clips are not in `wanted`, so their ids are cleared here.
      if (slot.owner->main_.voiceId == id) slot.owner->main_.voiceId = 0;
      for (auto& v : slot.owner->oneShots_)
        if (v.voiceId == id) v.voiceId = 0;
      m.ReleaseSlot(slot);
    }
    for (size_t i = 0; i < heard; ++i) {
      const Wanted& w = wanted[i];
      AudioSource& s = *w.source;
      AudioSource::Voice& v = *w.voice;
      if (v.voiceId == 0) {
        v.voiceId = m.FreeSlot();
        // The library may refuse a source below our limit; the clip stays unheard and asks again
        // next frame.
        if (v.voiceId == 0) continue;
        m.slots[v.voiceId - 1].owner = &s;
        m.slots[v.voiceId - 1].marked = true;
        // Forces the start below: the slot holds nothing of this clip yet.
        v.seek = true;
      }
      // Taken only now, because FreeSlot may grow `slots` and move its elements.
      auto& slot = m.slots[v.voiceId - 1];
      const ALuint id = slot.source;

      float gain = s.mute ? 0.0f : s.volume * v.volumeScale;
      if (s.outputAudioMixerGroup) gain *= s.outputAudioMixerGroup->EffectiveGain();
      // Written this way round so that NaN also becomes 0.
      if (!(gain > 0)) gain = 0;
      alSourcef(id, AL_GAIN, gain);
      alSourcef(id, AL_PITCH, s.EffectivePitch());
      const bool loops = w.main && s.loop;
      // A streamed voice loops by reading on from the start; the library's loop would replay
      // its queue.
      alSourcei(id, AL_LOOPING, loops && !v.clip->streamed() ? AL_TRUE : AL_FALSE);

      const float blend = std::clamp(std::isfinite(s.spatialBlend) ? s.spatialBlend : 0.0f, 0.0f, 1.0f);
      if (blend <= 0) {
        // A 2D sound sits on the listener: relative position zero and no rolloff, so distance does
        // not count.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0, 0, 0);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0);
        if (m.sourceRadius) alSourcef(id, AL_SOURCE_RADIUS, 0);
      } else {
        const Vector3 world = s.transform()->position();
        const Vector3 at = ToAl(world);
        // The reference distance stays above zero and the maximum is at least as large: a minimum
        // of 5 with a maximum of 2 gives 5 and 5.
        const float minD = std::max(std::isfinite(s.minDistance) ? s.minDistance : 1.0f, 1e-4f);
        const float maxD = std::max(std::isfinite(s.maxDistance) ? s.maxDistance : minD, minD);
        alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(id, AL_POSITION, at.x, at.y, at.z);
        alSourcef(id, AL_REFERENCE_DISTANCE, minD);
        alSourcef(id, AL_MAX_DISTANCE, maxD);
        // With the rolloff scaled by the blend, the linear fade is exactly a blend of 2D and 3D.
        alSourcef(id, AL_ROLLOFF_FACTOR, blend);
        if (m.perSourceDistanceModel)
          alSourcei(id, AL_DISTANCE_MODEL,
                    s.rolloffMode == AudioRolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
        // A partly 2D sound spreads: a radius of (1 - blend) times the distance widens it from a
        // point (blend 1) to all around (blend 0).
        if (m.sourceRadius) alSourcef(id, AL_SOURCE_RADIUS, (1.0f - blend) * glm::length(world - position));
      }

      if (v.clip->streamed()) {
        // A seek, another clip or a slot without a reader starts the stream afresh; otherwise it
        // is topped up.
        if (v.seek || slot.clip != v.clip || !slot.stream)
          m.StartStream(slot, v.clip, v.position, loops);
        else
          m.FeedStream(slot, loops);
        v.seek = false;
      } else if (v.seek || slot.clip != v.clip) {
        slot.stream.reset();
        const ALuint buffer = m.BufferFor(v.clip);
        // Stopped first, since OpenAL does not change the buffer of a playing source.
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
        slot.clip = buffer ? v.clip : nullptr;
        if (buffer && v.position < v.clip->samples()) {
          alSourcef(id, AL_SAMPLE_OFFSET, static_cast<float>(v.position));
          alSourcePlay(id);
        }
        v.seek = false;
      }
    }

    // About every two seconds at 60 frames a second, as the sweep goes through the whole cache.
    if (++m.framesSinceSweep >= 120) {
      m.framesSinceSweep = 0;
      m.SweepBuffers();
    }
  }

  // Runs after the voices are set, so the block already has this frame's changes.
  if (m.output == AudioOutput::Loopback && frames > 0) m.Render(frames);

  // The positions move on by what was just mixed (or, with no mixing, by the frame's time).
  for (AudioSource* s : std::vector<AudioSource*>(sources_)) s->Advance(seconds);
}

}  // namespace engine
