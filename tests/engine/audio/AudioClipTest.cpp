// Reading clips: the WAV variants we play, Ogg Vorbis (the game's music), and files we refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xff);
  s += char((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

struct WavSpec {
  int format = 1;  // 1 PCM, 3 float, 0xFFFE extensible (PCM inside)
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  std::string samples;   // raw data bytes
  bool extraChunk = false;  // an odd-sized chunk before the data, padded
  int declaredExtra = 0;    // added to the data chunk's declared size
};

std::string MakeWav(const WavSpec& w) {
  std::string fmt;
  const bool ext = w.format == 0xFFFE;
  Put16(fmt, w.format);
  Put16(fmt, w.channels);
  Put32(fmt, w.rate);
  Put32(fmt, w.rate * w.channels * w.bits / 8);
  Put16(fmt, w.channels * w.bits / 8);
  Put16(fmt, w.bits);
  if (ext) {
    Put16(fmt, 22);
    Put16(fmt, w.bits);
    Put32(fmt, 0);
    Put16(fmt, 1);  // PCM sub-format, then the rest of the GUID
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, uint32_t(fmt.size()));
  body += fmt;
  if (w.extraChunk) {
    body += "LIST";
    Put32(body, 3);
    body += std::string("abc\0", 4);
  }
  body += "data";
  Put32(body, uint32_t(w.samples.size() + w.declaredExtra));
  body += w.samples;
  std::string file = "RIFF";
  Put32(file, uint32_t(body.size()));
  return file + body;
}

// Literal bytes, zeros included.
template <size_t N>
std::string Raw(const char (&s)[N]) {
  return std::string(s, N - 1);
}

std::string Pcm16(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) Put16(s, uint16_t(int16_t(v)));
  return s;
}

class AudioClipTest : public testsupport::EngineFixture {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    auto path = saveDir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

TEST_F(AudioClipTest, ReadsTheWavVariantsWePlay) {
  struct Case {
    const char* name;
    WavSpec format;
    int channels, rate, frames;
    std::vector<int16_t> data;
  } cases[] = {
      {"mono16", {.samples = Pcm16({0, 1000, -1000, 32767})}, 1, 22050, 4, {0, 1000, -1000, 32767}},
      {"stereo16", {.channels = 2, .rate = 44100, .samples = Pcm16({1, 2, 3, 4, 5, 6})}, 2, 44100, 3, {1, 2, 3, 4, 5, 6}},
      {"mono8", {.rate = 8000, .bits = 8, .samples = std::string("\x80\xff\x00", 3)}, 1, 8000, 3, {0, 127 << 8, -32768}},
      {"extensible", {.format = 0xFFFE, .channels = 2, .rate = 48000, .samples = Pcm16({7, -7})}, 2, 48000, 1, {7, -7}},
      {"extra chunk", {.rate = 11025, .samples = Pcm16({5, 6}), .extraChunk = true}, 1, 11025, 2, {5, 6}},
      // A trailing half frame is dropped rather than refusing the file.
      {"odd tail", {.channels = 2, .samples = Pcm16({1, 2, 3})}, 2, 22050, 1, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = AudioClip::TryLoad(Write(std::string(c.name) + ".wav", MakeWav(c.format)), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->samples(), c.frames);
    EXPECT_FLOAT_EQ(clip->length(), float(c.frames) / c.rate);
    EXPECT_EQ(clip->data(), c.data);
    EXPECT_EQ(clip->name(), c.name);
  }
}

TEST_F(AudioClipTest, RefusesBadFilesNamingThemAndWhy) {
  const std::string wav = MakeWav({.samples = Pcm16({1, 2, 3, 4})});
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"text.wav", "just some words", "not a WAV or Ogg Vorbis file"},
      {"empty.wav", "", "not a WAV or Ogg Vorbis file"},
      {"riff.wav", Raw("RIFF\x04\x00\x00\x00" "AVI "), "WAV file is not a WAVE file"},
      {"cut.wav", wav.substr(0, wav.size() - 3), "WAV file is truncated (the data chunk declares 8 bytes, 5 are there)"},
      {"nodata.wav", wav.substr(0, 36), "WAV file has no data chunk (truncated?)"},
      {"nofmt.wav", Raw("RIFF\x0c\x00\x00\x00" "WAVEdata\x00\x00\x00\x00"), "WAV file has no format chunk"},
      {"float.wav", MakeWav({.format = 3, .bits = 32, .samples = std::string(8, '\0')}),
       "WAV file is not PCM (format tag 3); only PCM is played"},
      {"24bit.wav", MakeWav({.bits = 24, .samples = std::string(6, '\0')}),
       "WAV file has 24-bit samples; only 8 and 16 bit are played"},
      {"surround.wav", MakeWav({.channels = 6, .samples = Pcm16({0, 0, 0, 0, 0, 0})}),
       "WAV file has 6 channels; only mono and stereo are played"},
      {"silent.wav", MakeWav({.samples = ""}), "WAV file has no samples"},
      {"zero-rate.wav", MakeWav({.rate = 0, .samples = Pcm16({1})}), "WAV file has a sample rate of 0 Hz"},
      {"garbage.ogg", "OggS" + std::string(100, '\x01'), "Ogg file has a broken Ogg page at byte 29"},
      {"cut.ogg", Raw("OggS\0\x02") + std::string(20, '\0') + "\x01", "Ogg file is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    std::string error;
    EXPECT_FALSE(AudioClip::TryLoad(path, error));
    EXPECT_EQ(error.rfind(path + ": " + c.reason, 0), 0u) << error;
  }
}

TEST_F(AudioClipTest, LoadLogsTheErrorOnce) {
  const std::string path = (saveDir() / "missing.ogg").string();
  EXPECT_FALSE(AudioClip::Load(path));
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0].level, LogLevel::Error);
  EXPECT_EQ(logLines[0].text, "Cannot load audio clip " + path + ": file not found");
}

TEST_F(AudioClipTest, CreateRefusesUnusableDescriptions) {
  struct Case {
    int channels, rate;
    std::vector<int16_t> data;
    const char* reason;
  } cases[] = {
      {0, 22050, {1}, "has 0 channels; only mono and stereo are played"},
      {1, -5, {1}, "has a sample rate of -5 Hz"},
      {1, 22050, {}, "has no samples"},
      {2, 22050, {1, 2, 3}, "does not hold whole frames"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::Create("x", c.channels, c.rate, c.data, &error));
    EXPECT_EQ(error, c.reason);
  }
}

// The game's music is Ogg Vorbis, made by tools/soundgen; its effects are WAV.
class ShippedSoundsTest : public AudioClipTest {
 protected:
  std::string Asset(const std::string& name) {
    const char* root = std::getenv("SERPENT_ASSETS");
    return std::string(root ? root : "assets") + "/sounds/" + name;
  }
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(ShippedSoundsTest, MusicTracksDecode) {
  for (const char* name : {"music_meadow.ogg", "music_canyon.ogg", "music_skyline.ogg"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto clip = AudioClip::TryLoad(Asset(name), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_GE(clip->length(), 30.0f);
    EXPECT_LE(clip->length(), 60.0f);
    int peak = 0;
    for (int16_t v : clip->data()) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767) << "no clipping";
  }
}

TEST_F(ShippedSoundsTest, CutOggIsRefused) {
  const auto bytes = Bytes(Asset("music_meadow.ogg"));
  ASSERT_GT(bytes.size(), 10000u);
  for (size_t cut : {bytes.size() / 2, bytes.size() - 1, size_t(100)}) {
    std::string error;
    EXPECT_FALSE(AudioClip::TryLoadFromMemory(bytes.data(), cut, "meadow", error)) << cut;
    EXPECT_EQ(error.rfind("meadow: Ogg file is truncated", 0), 0u) << error;
  }
}

TEST_F(ShippedSoundsTest, EffectsLoad) {
  for (const char* name : {"destruction_crunch_1.wav", "destruction_shatter_1.wav", "hit_thud_1.wav",
                           "pickup_blip_1.wav", "finish_fanfare.wav"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto clip = AudioClip::TryLoad(Asset(name), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LT(clip->length(), 4.0f);
  }
}

}  // namespace
