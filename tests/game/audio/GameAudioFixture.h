// The game's audio on a running engine whose sound goes through the loopback device, with a
// meter on every mixed block and helpers to build managers, sets and configurations in code.
#pragma once

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/data/ObjectTemplate.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/ConfiguredAudioClipsAdvanced.h"
#include "game/audio/MusicConfigurations.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/support/GameFixture.h"

namespace gameaudio {

using audiotest::Meter;
using audiotest::Tone;

class GameAudioFixture : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    engine::AudioDeviceSettings s;
    s.output = engine::AudioOutput::Loopback;
    s.loopbackFrequency = 44100;
    engine::AudioDevice::SetSettings(s);
    GameFixture::SetUp();
    ResetStatics();
    engine::Random::InitState(1234);
    device = &runtime().Module<engine::AudioDevice>();
    ASSERT_EQ(device->output(), engine::AudioOutput::Loopback);
    device->SetBlockTap([this](const float* x, int frames, int channels) {
      float blockPeak = 0;
      for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2 && c < channels; ++c) {
          float v = x[i * channels + c];
          meter.peak[c] = std::max(meter.peak[c], std::fabs(v));
          meter.energy[c] += double(v) * v;
          blockPeak = std::max(blockPeak, std::fabs(v));
          if (meter.keep) meter.samples.push_back(v);
        }
      meter.frames += frames;
      framePeaks.push_back(blockPeak);
    });
  }
  void TearDown() override {
    GameFixture::TearDown();
    engine::AudioDevice::SetSettings({});
    ResetStatics();
  }
  static void ResetStatics() {
    AudioManager::lastPlayedClipMusic.reset();
    AudioManager::lastPlayedMusic.reset();
    AudioManager::instance = nullptr;
    MusicConfigurations::m_musicConfigurations = nullptr;
    AudioData::Get = nullptr;
  }

  // A manager on an object that survives scene loads, as on the rig.
  AudioManager* AddManager() {
    engine::SceneObject* o = engine::CreateObject("Rig");
    engine::KeepAlive(o);
    return o->AddComponent<AudioManager>();
  }
  // The camera's ears at `position`, tagged as the main camera.
  engine::SceneObject* AddCamera(const engine::Vector3& position) {
    engine::SceneObject* o = engine::CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition(position);
    o->AddComponent<engine::AudioListener>();
    return o;
  }
  std::shared_ptr<engine::AudioMixer> Mixer() { return db_->Load<engine::AudioMixer>("audio/GameMixer.asset.json"); }
  // A configuration with the shipped mixer's groups and sound source template.
  std::shared_ptr<MusicConfigurations> MakeConfig() {
    auto c = std::make_shared<MusicConfigurations>();
    auto mixer = Mixer();
    c->masterGroup = mixer->FindGroup("Master");
    c->musicGroup = mixer->FindGroup("Music");
    c->sfxGroup = mixer->FindGroup("SFX");
    c->audioSource = db_->Load<engine::ObjectTemplate>("audio/SoundSource.template.json");
    return c;
  }
  static std::shared_ptr<ConfiguredAudioClipsAdvanced> MakeMusic(const std::string& description,
                                                                 std::vector<std::shared_ptr<engine::AudioClip>> clips) {
    auto m = std::make_shared<ConfiguredAudioClipsAdvanced>();
    m->clipDescription = description;
    m->clips = std::move(clips);
    m->worldPlayType = ConfiguredAudioClips::EAudioPlayType::Play2D;
    return m;
  }
  // Loads an empty scene of that name from a folder of its own (the scene load the game sees).
  void LoadEmptyScene(const std::string& name) {
    if (!sceneDb_) {
      std::filesystem::create_directories(saveDir() / "scenes-db/scenes");
      sceneDb_ = std::make_unique<engine::AssetDatabase>(saveDir() / "scenes-db");
      sceneDb_->AttachToSceneManager();
    }
    std::ofstream(saveDir() / "scenes-db/scenes" / (name + ".scene.json")) << R"({"objects": []})";
    ASSERT_TRUE(runtime().scenes().LoadSceneNow(name));
  }
  int CountLogged(const std::string& text) const {
    int n = 0;
    for (auto& l : logLines)
      if (l.text == text) ++n;
    return n;
  }
  // Positive-going zero crossings per second of the left channel of the kept samples.
  static double Frequency(const std::vector<float>& interleaved, int rate = 44100) {
    int crossings = 0;
    for (size_t i = 2; i < interleaved.size(); i += 2)
      if (interleaved[i - 2] < 0 && interleaved[i] >= 0) ++crossings;
    const double seconds = double(interleaved.size() / 2) / rate;
    return seconds > 0 ? crossings / seconds : 0;
  }

  engine::AudioDevice* device = nullptr;
  Meter meter;
  std::vector<float> framePeaks;  // peak of each mixed block
  std::unique_ptr<engine::AssetDatabase> sceneDb_;
};

}  // namespace gameaudio
