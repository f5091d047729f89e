// The device's outputs: loopback in step with the frame clock (and its WAV capture), a real
// device through OpenAL's null backend, and no sound at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/engine/audio/AudioFixture.h"

using namespace engine;
using audiotest::AudioFixture;
using audiotest::Tone;

namespace {

// Run straight from the shell, the tests still must not open a real sound card.
[[maybe_unused]] const int g_nullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

class AudioDeviceTest : public AudioFixture {};

TEST_F(AudioDeviceTest, LoopbackRendersExactlyTheSimulatedTime) {
  for (float rate : {60.0f, 30.0f, 144.0f, 47.3f}) {
    SCOPED_TRACE("fps " + std::to_string(rate));
    const int64_t before = device->renderedFrames();
    const double start = runtime().time().realTime;
    fps = rate;
    StepSeconds(20.0f);
    const double simulated = runtime().time().realTime - start;
    EXPECT_NEAR(double(device->renderedFrames() - before), simulated * 44100, 1.0);
    EXPECT_EQ(meter.frames, device->renderedFrames());
  }
  EXPECT_EQ(device->output(), AudioOutput::Loopback);
  EXPECT_EQ(device->frequency(), 44100);
}

TEST_F(AudioDeviceTest, ListenerVolumeBelongsToTheRunningGame) {
  AudioListener::SetVolume(0.25f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
  runtime_.reset();  // one runtime at a time
  runtime_ = std::make_unique<Runtime>();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

class AudioOutputTest : public testsupport::EngineFixture {
 protected:
  void TearDown() override {
    EngineFixture::TearDown();
    AudioDevice::SetSettings({});
  }
  AudioDevice& Open(const AudioDeviceSettings& s) {
    AudioDevice::SetSettings(s);
    return runtime().Module<AudioDevice>();
  }
  int Warnings() const {
    int n = 0;
    for (auto& l : logLines) n += l.level == LogLevel::Warning;
    return n;
  }
  // Plays a 1 s clip and checks it runs and ends on the frame clock.
  void ExpectClockedPlayback() {
    auto* s = CreateObject("s")->AddComponent<AudioSource>();
    s->SetClip(Tone(440, 1.0f));
    s->Play();
    StepFrames(30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-4);
    StepFrames(31);
    EXPECT_FALSE(s->isPlaying());
  }
};

TEST_F(AudioOutputTest, DeviceOutputOpensTheDefaultDevice) {
  AudioDevice& d = Open({.output = AudioOutput::Device});
  EXPECT_EQ(d.output(), AudioOutput::Device);
  EXPECT_GT(d.frequency(), 0);
  EXPECT_EQ(Warnings(), 0);
  ExpectClockedPlayback();
}

TEST_F(AudioOutputTest, NoSoundStillPlaysOnTheFrameClock) {
  struct Case {
    AudioDeviceSettings settings;
    std::string warning;
  } cases[] = {
      {{.output = AudioOutput::None}, "[Audio] sound is turned off; sounds play silently"},
      {{.output = AudioOutput::Device, .deviceName = "No Such Card"},
       "[Audio] no sound output (no sound device named \"No Such Card\"); sounds play silently"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    runtime_.reset();  // one runtime at a time
    runtime_ = std::make_unique<Runtime>();
    logLines.clear();
    AudioDevice& d = Open(c.settings);
    EXPECT_EQ(d.output(), AudioOutput::None);
    EXPECT_EQ(d.frequency(), 0);
    ExpectClockedPlayback();
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(Logged(c.warning));
  }
}

TEST_F(AudioOutputTest, CaptureWritesTheMixAsWav) {
  const std::string file = (saveDir() / "mix.wav").string();
  AudioDevice& d = Open({.output = AudioOutput::Loopback, .loopbackFrequency = 22050, .captureFile = file});
  auto* s = CreateObject("s")->AddComponent<AudioSource>();
  s->SetClip(Tone(440, 0.5f));
  s->Play();
  StepSeconds(2.0f);
  const int64_t rendered = d.renderedFrames();
  runtime_.reset();  // the file is finished when the device goes

  std::string error;
  auto mix = AudioClip::TryLoad(file, error);
  ASSERT_TRUE(mix) << error;
  EXPECT_EQ(mix->channels(), 2);
  EXPECT_EQ(mix->frequency(), 22050);
  EXPECT_EQ(mix->samples(), rendered);
  EXPECT_NEAR(mix->length(), 2.0f, 1e-3);
  auto peak = [&](float from, float to) {
    int p = 0;
    for (int i = int(from * 22050) * 2; i < int(to * 22050) * 2; ++i) p = std::max(p, std::abs(int(mix->data()[i])));
    return p;
  };
  EXPECT_GT(peak(0.0f, 0.45f), 8000);
  EXPECT_EQ(peak(0.55f, 2.0f), 0);
}

// Streamed music through the mix: heard without a gap once its first buffers are used up, on
// from its start when it loops, and silent after its end when it does not.
TEST_F(AudioOutputTest, StreamedMusicPlaysWholeAndLoops) {
  const char* root = std::getenv("SERPENT_ASSETS");
  std::string error;
  auto music = AudioClip::TryLoad(std::string(root ? root : "assets") + "/sounds/music_meadow.ogg", error);
  ASSERT_TRUE(music) << error;
  ASSERT_TRUE(music->streamed());
  const std::string file = (saveDir() / "mix.wav").string();
  AudioDevice& d = Open({.output = AudioOutput::Loopback, .loopbackFrequency = 22050, .captureFile = file});
  auto* looping = CreateObject("looping")->AddComponent<AudioSource>();
  looping->SetClip(music);
  looping->loop = true;
  looping->Play();
  const float length = music->length();
  StepSeconds(length + 3.0f);
  EXPECT_TRUE(looping->isPlaying());
  looping->Stop();
  auto* once = CreateObject("once")->AddComponent<AudioSource>();
  once->SetClip(music);
  once->SetTime(length - 1.0f);
  once->Play();
  const double onceFrom = runtime().time().realTime;
  StepSeconds(3.0f);
  EXPECT_FALSE(once->isPlaying());
  (void)d;
  runtime_.reset();

  auto mix = AudioClip::TryLoad(file, error);
  ASSERT_TRUE(mix) << error;
  const std::vector<int16_t>& m = mix->data();
  // The loudest sample of a tenth of a second from `from`: of the mix's left channel, or of the
  // track itself (whose last half second fades to nothing).
  auto peakOf = [](const std::vector<int16_t>& pcm, int stride, double from) {
    int p = 0;
    const size_t a = static_cast<size_t>(from * 22050);
    for (size_t i = a; i < a + 2205 && stride * i < pcm.size(); ++i) p = std::max(p, std::abs(int(pcm[stride * i])));
    return p;
  };
  auto peak = [&](double from) { return peakOf(m, 2, from); };
  int gaps = 0;
  for (double t = 0.2; t < length + 2.5; t += 0.1)
    gaps += peakOf(music->data(), 1, std::fmod(t, static_cast<double>(length))) > 3000 && peak(t) < 300;
  EXPECT_EQ(gaps, 0) << "tenths of a second the looping track should be heard and is not";
  EXPECT_GT(peak(onceFrom + 0.3), 300) << "the last second is heard";
  EXPECT_LT(peak(onceFrom + 1.5), 300) << "and nothing after it";
}

TEST_F(AudioOutputTest, CaptureThatCannotBeWrittenIsReported) {
  struct Case {
    AudioDeviceSettings settings;
    LogLevel level;
    std::string text;
  } cases[] = {
      {{.output = AudioOutput::Loopback, .captureFile = "/nonexistent-folder/mix.wav"}, LogLevel::Error,
       "[Audio] cannot write the mix: /nonexistent-folder/mix.wav: cannot be written (No such file or directory)"},
      {{.output = AudioOutput::None, .captureFile = "mix.wav"}, LogLevel::Warning,
       "[Audio] the mix is only written to mix.wav in loopback output; nothing is written"},
  };
  for (const Case& c : cases) {
    runtime_.reset();  // one runtime at a time
    runtime_ = std::make_unique<Runtime>();
    logLines.clear();
    Open(c.settings);
    ExpectClockedPlayback();
    ASSERT_TRUE(Logged(c.text)) << c.text;
    for (auto& l : logLines) {
      if (l.text == c.text) {
        EXPECT_EQ(l.level, c.level);
      }
    }
  }
  EXPECT_FALSE(std::ifstream("mix.wav").good());
}

}  // namespace
