// A running engine whose sound goes through the loopback device, with a meter on every mixed
// block: tests play sounds, step frames and look at what came out.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

namespace audiotest {

// A sine tone (mono, 16-bit).
inline std::shared_ptr<engine::AudioClip> Tone(float hz, float seconds, int rate = 22050, float amplitude = 0.5f,
                                               const std::string& name = "tone") {
  std::vector<int16_t> pcm(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
  return engine::AudioClip::Create(name, 1, rate, std::move(pcm));
}

// Peak and energy of each output channel since the last Reset.
struct Meter {
  float peak[2] = {0, 0};
  double energy[2] = {0, 0};
  int64_t frames = 0;
  std::vector<float> samples{};  // kept only when `keep` is set
  bool keep = false;
  void Reset() { *this = Meter{.keep = keep}; }
  float Peak() const { return std::max(peak[0], peak[1]); }
  double Rms(int channel) const { return frames ? std::sqrt(energy[channel] / frames) : 0.0; }
};

class AudioFixture : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::AudioDeviceSettings s;
    s.output = engine::AudioOutput::Loopback;
    s.loopbackFrequency = 44100;
    s.maxVoices = maxVoices;
    engine::AudioDevice::SetSettings(s);
    device = &runtime().Module<engine::AudioDevice>();
    device->SetBlockTap([this](const float* x, int frames, int channels) {
      for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2 && c < channels; ++c) {
          float v = x[i * channels + c];
          meter.peak[c] = std::max(meter.peak[c], std::fabs(v));
          meter.energy[c] += double(v) * v;
          if (meter.keep) meter.samples.push_back(v);
        }
      meter.frames += frames;
    });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    engine::AudioDevice::SetSettings({});
  }

  // The camera's ears at `position` looking along +z.
  engine::AudioListener* AddListener(const engine::Vector3& position = {0, 0, 0}) {
    auto* o = engine::CreateObject("Camera");
    o->transform().SetPosition(position);
    return o->AddComponent<engine::AudioListener>();
  }
  engine::AudioSource* AddSource(std::shared_ptr<engine::AudioClip> clip, const engine::Vector3& position = {0, 0, 0},
                                 float spatialBlend = 0) {
    auto* o = engine::CreateObject("source");
    o->transform().SetPosition(position);
    auto* s = o->AddComponent<engine::AudioSource>();
    s->SetClip(std::move(clip));
    s->spatialBlend = spatialBlend;
    return s;
  }

  int maxVoices = 64;
  engine::AudioDevice* device = nullptr;
  Meter meter;
};

}  // namespace audiotest
