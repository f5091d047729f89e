// Reading clips: the WAV variants we play, Ogg Vorbis (the game's music), and files we refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Writes the low byte first, as RIFF files store numbers: 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xff);
  s += char((v >> 8) & 0xff);
}
// The low half goes first, which keeps all four bytes in little-endian order.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// The defaults describe a playable mono 16-bit clip, so a case names only what differs. Designated
// initializers must follow the order of these fields.
struct WavSpec {
  int format = 1;  // 1 PCM, 3 float, 0xFFFE extensible (PCM inside)
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  std::string samples;   // raw data bytes
  bool extraChunk = false;  // an odd-sized chunk before the data, padded
  int declaredExtra = 0;    // added to the data chunk's declared size
};

// Builds the file from the inside out, so that each chunk's size is known by the time its header
// is written.
std::string MakeWav(const WavSpec& w) {
  std::string fmt;
  const bool ext = w.format == 0xFFFE;
  Put16(fmt, w.format);
  Put16(fmt, w.channels);
  Put32(fmt, w.rate);
  // Bytes per second, then bytes per frame: the defaults give 22050 * 1 * 16 / 8 = 44100 and 1 *
  // 16 / 8 = 2.
  Put32(fmt, w.rate * w.channels * w.bits / 8);
  Put16(fmt, w.channels * w.bits / 8);
  Put16(fmt, w.bits);
  if (ext) {
    // The size of the extension that follows: 2 bytes of valid bits, 4 of channel mask, and a
    // 16-byte GUID that starts with the sub-format.
    Put16(fmt, 22);
    Put16(fmt, w.bits);
    Put32(fmt, 0);
    Put16(fmt, 1);  // PCM sub-format, then the rest of the GUID
    // The length is passed explicitly because the literal starts with a zero byte, where a plain C
    // string would end.
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, uint32_t(fmt.size()));
  body += fmt;
  if (w.extraChunk) {
    body += "LIST";
    // Declares 3 bytes but writes 4, since RIFF pads odd chunks without counting the pad. A reader
    // that skips just 3 would look for the data chunk one byte too early.
    Put32(body, 3);
    body += std::string("abc\0", 4);
  }
  body += "data";
  Put32(body, uint32_t(w.samples.size() + w.declaredExtra));
  body += w.samples;
  std::string file = "RIFF";
  // The RIFF size leaves out its own 8-byte header. Four 16-bit samples give a body of 4 + 24 + 16
  // = 44 bytes and a file of 52.
  Put32(file, uint32_t(body.size()));
  return file + body;
}

// Literal bytes, zeros included.
template <size_t N>
std::string Raw(const char (&s)[N]) {
  // N includes the terminating zero that the compiler adds, so one is taken off; zeros inside the
  // literal stay.
  return std::string(s, N - 1);
}

// Negative values pass through int16_t to get their two's complement bytes: -1000 is 0xFC18 and is
// stored as 18 FC.
std::string Pcm16(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) Put16(s, uint16_t(int16_t(v)));
  return s;
}

class AudioClipTest : public testsupport::EngineFixture {
 protected:
  // Returns the full path, which the loader puts at the front of its error messages.
  std::string Write(const std::string& name, const std::string& bytes) {
    auto path = saveDir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

TEST_F(AudioClipTest, ReadsTheWavVariantsWePlay) {
  // Frames are counted per channel, so six stereo samples make 3. Eight-bit samples are unsigned
  // around 128 and widen to 16 bits: 0x80 becomes 0, 0xff becomes 127 * 256 and 0x00 becomes
  // -32768.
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
    // The clip takes its name from the file, without folder or extension.
    EXPECT_EQ(clip->name(), c.name);
  }
}

TEST_F(AudioClipTest, RefusesBadFilesNamingThemAndWhy) {
  // A good file of 52 bytes to cut from. Without its last 3 bytes, 5 of the 8 data bytes remain;
  // its first 36 bytes end just before the data chunk.
  const std::string wav = MakeWav({.samples = Pcm16({1, 2, 3, 4})});
  // In garbage.ogg, bytes 26 and 27 announce one segment of one byte, so the page is 27 + 1 + 1 =
  // 29 bytes long and the next one should start at byte 29. In cut.ogg, byte 26 announces a
  // segment whose length is no longer in the file.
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
    // Searching backwards from position 0 can match only at the start, so this checks a prefix:
    // the path first, then the reason.
    EXPECT_EQ(error.rfind(path + ": " + c.reason, 0), 0u) << error;
  }
}

TEST_F(AudioClipTest, LoadLogsTheErrorOnce) {
  const std::string path = (saveDir() / "missing.ogg").string();
  EXPECT_FALSE(AudioClip::Load(path));
  // Must stop the test on failure, since the lines below index the first entry. TryLoad hands its
  // error to the caller, while Load reports it in the log.
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0].level, LogLevel::Error);
  EXPECT_EQ(logLines[0].text, "Cannot load audio clip " + path + ": file not found");
}

TEST_F(AudioClipTest, CreateRefusesUnusableDescriptions) {
  // Three samples cannot fill stereo frames, and Create refuses them, whereas a WAV file with the
  // same odd tail loads with the tail dropped.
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
    // Compared whole: unlike the file loaders, Create puts no name before the reason.
    EXPECT_EQ(error, c.reason);
  }
}

// The game's music is Ogg Vorbis, made by tools/soundgen; its effects are WAV.
class ShippedSoundsTest : public AudioClipTest {
 protected:
  // Without SERPENT_ASSETS the folder is looked up relative to the working directory, so the tests
  // then have to run from the one that holds assets.
  std::string Asset(const std::string& name) {
    const char* root = std::getenv("SERPENT_ASSETS");
    return std::string(root ? root : "assets") + "/sounds/" + name;
  }
  // A file that cannot be opened gives an empty vector, not an error.
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(ShippedSoundsTest, MusicTracksDecode) {
  for (const char* name : {"music_meadow.ogg", "music_canyon.ogg", "music_skyline.ogg"}) {
    SCOPED_TRACE(name);
    const auto bytes = Bytes(Asset(name));
    // The encoder leaves its vendor string as plain text in the comment header, so it can be found
    // in the raw bytes without decoding.
    const std::string vendor = "Xiph.Org libVorbis";
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), vendor.begin(), vendor.end()), bytes.end())
        << "made by the reference encoder";
    std::string error;
    auto clip = AudioClip::TryLoad(Asset(name), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_GE(clip->length(), 30.0f);
    EXPECT_LE(clip->length(), 60.0f);
    int peak = 0;
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
    for (int16_t v : clip->data()) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767) << "no clipping";
  }
}

// Music streams: it loads without being decoded, and reading it in chunks, from any point,
// gives the samples a whole decode gives.
TEST_F(ShippedSoundsTest, MusicStreamsAndReadsAlikeInChunksAndAfterASeek) {
  std::string error;
  auto clip = AudioClip::TryLoad(Asset("music_canyon.ogg"), error);
  ASSERT_TRUE(clip) << error;
  // Without this, a clip decoded at load would pass the comparisons below and prove nothing about
  // streaming.
  ASSERT_TRUE(clip->streamed());
  auto reader = clip->OpenReader();
  std::vector<int16_t> chunked, chunk(1000);
  // Read may return less than it was asked for, so only the samples it reports are appended; zero
  // marks the end. The track is mono, so frames and samples are the same count here.
  for (int got; (got = reader->Read(chunk.data(), 1000)) > 0;) chunked.insert(chunked.end(), chunk.begin(), chunk.begin() + got);
  EXPECT_EQ(reader->Read(chunk.data(), 1000), 0) << "the end stays the end";
  const std::vector<int16_t>& whole = clip->data();
  ASSERT_EQ(whole.size(), static_cast<size_t>(clip->samples()));
  EXPECT_TRUE(chunked == whole);
  // The very start, a point that is no multiple of the chunk size, and the last place where 10
  // samples still fit. The first seek also has to revive a reader that had reached its end.
  for (int at : {0, 12345, clip->samples() - 10}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(reader->Seek(at)) << reader->error;
    std::vector<int16_t> part(10);
    ASSERT_EQ(reader->Read(part.data(), 10), 10);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + at));
  }
  // A short sound is decoded at load as before.
  auto effect = AudioClip::TryLoad(Asset("hit_thud_1.wav"), error);
  ASSERT_TRUE(effect);
  EXPECT_FALSE(effect->streamed());
}

// A streamed file is checked page by page at load, so a damaged page is refused then, not
// heard as a gap later.
TEST_F(ShippedSoundsTest, DamagedMusicPageIsRefusedAtLoad) {
  auto bytes = Bytes(Asset("music_skyline.ogg"));
  // Flips a single bit halfway through the file. The page's checksum is left as it was, so it no
  // longer matches the contents.
  bytes[bytes.size() / 2] ^= 0x10;
  std::string error;
  // Data from memory has no path, so the name passed in is what leads the error message.
  EXPECT_FALSE(AudioClip::TryLoadFromMemory(bytes.data(), bytes.size(), "skyline.ogg", error));
  EXPECT_EQ(error.rfind("skyline.ogg: Ogg file has a damaged page at byte ", 0), 0u) << error;
}

TEST_F(ShippedSoundsTest, CutOggIsRefused) {
  const auto bytes = Bytes(Asset("music_meadow.ogg"));
  // Also catches a track that could not be read: with an empty vector, size() - 1 below would wrap
  // round to a huge number.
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

// Damaged copies of the first pages of a shipped track, each page's checksum made right again
// so the damage reaches the Vorbis decoder: the clip is refused with its name and the reason,
// and nothing reads out of bounds. The huge comment count crashed the decoder we used before.
class DamagedOggTest : public ShippedSoundsTest {
 protected:
  struct Page {
    size_t at, size;
  };
  // Walks pages that lie whole and back to back. A page is a 27-byte header whose last byte counts
  // the segments, then one length byte per segment, then the segments themselves; one segment of
  // 30 bytes gives 27 + 1 + 30 = 58.
  static std::vector<Page> Pages(const std::vector<uint8_t>& b) {
    std::vector<Page> pages;
    for (size_t at = 0; at + 27 <= b.size();) {
      size_t size = 27u + b[at + 26];
      for (int i = 0; i < b[at + 26]; ++i) size += b[at + 27 + static_cast<size_t>(i)];
      pages.push_back({at, size});
      at += size;
    }
    return pages;
  }
  // Feeds each byte in at the top and shifts it out bit by bit. A lone byte 0x01 reaches the top
  // bit after seven shifts, and the eighth leaves 0x04c11db7.
  static uint32_t Crc(const uint8_t* p, size_t n) {  // Ogg's: polynomial 0x04c11db7, no reflection
    uint32_t c = 0;
    for (size_t i = 0; i < n; ++i) {
      c ^= static_cast<uint32_t>(p[i]) << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04c11db7u : c << 1;
    }
    return c;
  }
  // The first `count` pages, the last marked as the end of the stream, checksums fixed after
  // `damage` has changed the bytes.
  std::vector<uint8_t> FirstPages(size_t count, const std::function<void(std::vector<uint8_t>&)>& damage) {
    std::vector<uint8_t> b = Bytes(Asset("music_meadow.ogg"));
    // Page positions are taken before the damage and used again for the checksums, so damage must
    // keep the length of the data and leave the segment tables alone.
    std::vector<Page> pages = Pages(b);
    pages.resize(std::min(count, pages.size()));
    b.resize(pages.back().at + pages.back().size);
    // Bit 0x04 of the header's flag byte marks the last page of a stream. With it, the shortened
    // copy ends properly instead of looking cut off.
    b[pages.back().at + 5] |= 0x04;
    damage(b);
    for (const Page& p : pages) {
      // Ogg computes the checksum with its own four bytes, 22 to 25 of the page, set to zero, so
      // they are cleared first. The result is then stored low byte first.
      std::fill(b.begin() + static_cast<long>(p.at) + 22, b.begin() + static_cast<long>(p.at) + 26, 0);
      const uint32_t crc = Crc(b.data() + p.at, p.size);
      for (int k = 0; k < 4; ++k) b[p.at + 22 + static_cast<size_t>(k)] = static_cast<uint8_t>(crc >> (8 * k));
    }
    return b;
  }
  // Where a header packet ("\x01vorbis" identification, "\x03vorbis" comments, "\x05vorbis"
  // setup) starts.
  static size_t HeaderAt(const std::vector<uint8_t>& b, char type) {
    // Gives the size of the data when the tag is not found, so callers need a buffer that contains
    // the header.
    const std::string tag = std::string(1, type) + "vorbis";
    return static_cast<size_t>(std::search(b.begin(), b.end(), tag.begin(), tag.end()) - b.begin());
  }
  // Where the comment header's count of comments sits (after the vendor string).
  static size_t CommentCountAt(const std::vector<uint8_t>& b) {
    // The tag takes 7 bytes and the vendor's length 4, so the text starts at 11. A vendor string
    // of 40 bytes would put the count at offset 51 of the header.
    const size_t at = HeaderAt(b, 3);
    const uint32_t vendorLength = b[at + 7] | (b[at + 8] << 8) | (b[at + 9] << 16) | (static_cast<uint32_t>(b[at + 10]) << 24);
    return at + 11 + vendorLength;
  }
  // Overwrites four bytes in place, low byte first, so the data keeps its length and the page
  // positions stay valid.
  static void Put32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
  }
};

TEST_F(DamagedOggTest, IsRefusedWithItsNameAndTheReason) {
  // Offsets count from the start of a header packet. In the identification header a 4-byte version
  // follows the 7-byte tag, which puts the channel count at 11 and the sample rate at 12.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"a huge comment count", [](auto& b) { Put32At(b, CommentCountAt(b), 0x7fffffffu); }},
      {"a huge vendor length", [](auto& b) { Put32At(b, HeaderAt(b, 3) + 7, 0xfffffff0u); }},
      {"no channels", [](auto& b) { b[HeaderAt(b, 1) + 11] = 0; }},
      {"a rate of zero", [](auto& b) { Put32At(b, HeaderAt(b, 1) + 12, 0); }},
      {"a broken setup header", [](auto& b) { std::fill_n(b.begin() + static_cast<long>(HeaderAt(b, 5)) + 7, 40, 0xff); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = FirstPages(4, c.damage);
    std::string error;
    // Only the start of the message is checked, since the reason after it differs from case to
    // case.
    EXPECT_FALSE(AudioClip::TryLoadFromMemory(bytes.data(), bytes.size(), "meadow.ogg", error));
    EXPECT_EQ(error.rfind("meadow.ogg: Ogg file ", 0), 0u) << error;
  }
}

TEST_F(DamagedOggTest, RandomDamageNeverCrashes) {
  // Bits flipped in the packets of the headers and the first audio pages, with a fixed seed:
  // each copy either decodes to a usable clip or is refused with the reason.
  std::mt19937 random(7);
  int refused = 0;
  for (int copy = 0; copy < 60; ++copy) {
    // One generator runs through all the copies, so each gets different damage while the whole
    // series repeats exactly on the next run.
    const auto bytes = FirstPages(4, [&](std::vector<uint8_t>& b) {
      const std::vector<Page> pages = Pages(b);
      for (int k = 0; k < 6; ++k) {
        const Page& p = pages[random() % pages.size()];
        // Skips the page header and its segment table, so flips land only in packet data. The
        // layout stays readable, and the checksums can still be made right afterwards.
        const size_t body = 27u + b[p.at + 26];
        b[p.at + body + random() % (p.size - body)] ^= static_cast<uint8_t>(1u << (random() % 8));
      }
    });
    std::string error;
    auto clip = AudioClip::TryLoadFromMemory(bytes.data(), bytes.size(), "meadow.ogg", error);
    if (!clip) {
      ++refused;
      EXPECT_EQ(error.rfind("meadow.ogg: Ogg file ", 0), 0u) << error;
    } else {
      // Damage the decoder can live with is allowed, but a clip that is accepted must hold
      // samples.
      EXPECT_GT(clip->samples(), 0);
    }
  }
  EXPECT_GT(refused, 0) << "the damage reached the decoder";
}

}  // namespace
