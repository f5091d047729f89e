#include "engine/data/AssetDatabase.h"
#include "engine/data/DataError.h"
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// Declarations only: the decoder itself comes from the system's libstb.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string DescribeVorbisError(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory while decoding";
    case VORBIS_feature_not_supported: return "uses Vorbis floor type 0, which is not supported";
    case VORBIS_too_many_channels: return "has too many channels";
    case VORBIS_unexpected_eof: return "is truncated (the stream ends early)";
    case VORBIS_invalid_setup: return "has a broken Vorbis setup header";
    case VORBIS_invalid_stream: return "has a broken Vorbis stream";
    case VORBIS_missing_capture_pattern: return "has a broken Ogg page (no capture pattern)";
    case VORBIS_invalid_stream_structure_version: return "has an unknown Ogg stream version";
    case VORBIS_continued_packet_flag_invalid: return "has a broken Ogg page (bad continuation flag)";
    case VORBIS_incorrect_stream_serial_number: return "mixes several Ogg streams";
    case VORBIS_invalid_first_page: return "does not start with a Vorbis stream";
    case VORBIS_bad_packet_type: return "has an unexpected Vorbis packet";
    case VORBIS_cant_find_last_page: return "has no last Ogg page (truncated?)";
    case VORBIS_ogg_skeleton_not_supported: return "carries an Ogg skeleton stream, which is not supported";
    default: return "is not a readable Ogg Vorbis stream (code " + std::to_string(code) + ")";
  }
}

// Walks the Ogg pages: every page must fit in the file and the last must close the stream.
// stb_vorbis happily decodes the front of a cut file, so a cut is caught here.
bool CheckOggPages(const uint8_t* bytes, size_t size, std::string& why) {
  size_t at = 0;
  bool sawEnd = false;
  while (at < size) {
    if (size - at < 27) {
      why = "is truncated (a page header is cut off at byte " + std::to_string(at) + ")";
      return false;
    }
    if (std::memcmp(bytes + at, "OggS", 4) != 0) {
      why = "has a broken Ogg page at byte " + std::to_string(at);
      return false;
    }
    const uint8_t flags = bytes[at + 5];
    const int segments = bytes[at + 26];
    if (size - at < 27u + segments) {
      why = "is truncated (a page header is cut off at byte " + std::to_string(at) + ")";
      return false;
    }
    size_t body = 0;
    for (int i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    const size_t pageSize = 27 + segments + body;
    if (size - at < pageSize) {
      why = "is truncated (the page at byte " + std::to_string(at) + " needs " + std::to_string(pageSize) +
            " bytes, " + std::to_string(size - at) + " are left)";
      return false;
    }
    if (flags & 0x04) sawEnd = true;
    at += pageSize;
  }
  if (!sawEnd) {
    why = "is truncated (no page ends the stream)";
    return false;
  }
  return true;
}

std::shared_ptr<AudioClip> ReadOgg(const uint8_t* bytes, size_t size, const std::string& name, std::string& error) {
  std::string why;
  if (!CheckOggPages(bytes, size, why)) {
    error = name + ": Ogg file " + why;
    return nullptr;
  }
  int code = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes, static_cast<int>(size), &code, nullptr);
  if (!v) {
    error = name + ": Ogg file " + DescribeVorbisError(code);
    return nullptr;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.channels > 2) {
    stb_vorbis_close(v);
    error = name + ": Ogg file has " + std::to_string(info.channels) + " channels; only mono and stereo are played";
    return nullptr;
  }
  std::vector<int16_t> pcm;
  std::vector<short> chunk(4096 * info.channels);
  for (;;) {
    int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, chunk.data(), static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + frames * info.channels);
  }
  int late = stb_vorbis_get_error(v);
  stb_vorbis_close(v);
  if (late != VORBIS__no_error && late != VORBIS_need_more_data) {
    error = name + ": Ogg file " + DescribeVorbisError(late);
    return nullptr;
  }
  std::string why2;
  auto clip = AudioClip::Create(name, info.channels, static_cast<int>(info.sample_rate), std::move(pcm), &why2);
  if (!clip) error = name + ": Ogg file " + why2;
  return clip;
}

std::shared_ptr<AudioClip> ReadWav(const uint8_t* bytes, size_t size, const std::string& name, std::string& error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    error = name + ": WAV file " + why;
    return nullptr;
  };
  if (size < 12 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return fail("is not a WAVE file (RIFF without WAVE)");
  int formatTag = -1, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = bytes + at;
    uint32_t chunkSize = ReadU32(chunk + 4);
    size_t left = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || left < 16) return fail("is truncated (short format chunk)");
      formatTag = ReadU16(chunk + 8);
      channels = ReadU16(chunk + 10);
      rate = ReadU32(chunk + 12);
      blockAlign = ReadU16(chunk + 20);
      bits = ReadU16(chunk + 22);
      // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format GUID.
      if (formatTag == 0xFFFE) {
        if (chunkSize < 40 || left < 40) return fail("is truncated (short extensible format chunk)");
        formatTag = ReadU16(chunk + 8 + 24);
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (chunkSize > left)
        return fail("is truncated (the data chunk declares " + std::to_string(chunkSize) + " bytes, " +
                    std::to_string(left) + " are there)");
      data = chunk + 8;
      dataSize = chunkSize;
      break;
    }
    // Chunks are padded to an even size.
    size_t step = 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
    if (step > size - at) break;
    at += step;
  }
  if (formatTag < 0) return fail("has no format chunk");
  if (!data) return fail("has no data chunk (truncated?)");
  if (formatTag != 1) return fail("is not PCM (format tag " + std::to_string(formatTag) + "); only PCM is played");
  if (bits != 8 && bits != 16) return fail("has " + std::to_string(bits) + "-bit samples; only 8 and 16 bit are played");
  if (channels < 1 || channels > 2)
    return fail("has " + std::to_string(channels) + " channels; only mono and stereo are played");
  if (blockAlign != channels * bits / 8) return fail("has an inconsistent block size");
  size_t values = dataSize / (bits / 8);
  values -= values % static_cast<size_t>(channels);
  std::vector<int16_t> pcm(values);
  if (bits == 16) {
    for (size_t i = 0; i < values; ++i) pcm[i] = static_cast<int16_t>(ReadU16(data + 2 * i));
  } else {
    for (size_t i = 0; i < values; ++i) pcm[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) << 8);
  }
  std::string why;
  auto clip = AudioClip::Create(name, channels, static_cast<int>(rate), std::move(pcm), &why);
  if (!clip) return fail(why);
  return clip;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int channels, int frequency,
                                             std::vector<int16_t> interleaved, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (channels < 1 || channels > 2) return fail("has " + std::to_string(channels) + " channels; only mono and stereo are played");
  if (frequency < 1 || frequency > 384000) return fail("has a sample rate of " + std::to_string(frequency) + " Hz");
  if (interleaved.empty()) return fail("has no samples");
  if (interleaved.size() % static_cast<size_t>(channels) != 0) return fail("does not hold whole frames");
  if (interleaved.size() / channels > 0x7fffffffu) return fail("is too long");
  auto clip = std::make_shared<AudioClip>();
  clip->SetName(name);
  clip->frames_ = static_cast<int>(interleaved.size() / channels);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->data_ = std::make_shared<const std::vector<int16_t>>(std::move(interleaved));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::TryLoadFromMemory(const uint8_t* bytes, size_t size, const std::string& sourceName,
                                                        std::string& error) {
  error.clear();
  std::shared_ptr<AudioClip> clip;
  if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
    clip = ReadWav(bytes, size, sourceName, error);
  } else if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
    clip = ReadOgg(bytes, size, sourceName, error);
  } else {
    error = sourceName + ": not a WAV or Ogg Vorbis file";
    return nullptr;
  }
  if (clip) {
    // Clips are named after their file, without folders or extension.
    clip->SetName(std::filesystem::path(sourceName).stem().string());
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::TryLoad(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = file.string() + ": file not found";
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = file.string() + ": is not a file";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return TryLoadFromMemory(bytes.data(), bytes.size(), file.string(), error);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::string error;
  auto clip = TryLoad(file, error);
  if (!clip) Log::Error("Cannot load audio clip " + error);
  return clip;
}

namespace {
// Sound files under assets/ load as clips; the reason a file is refused names the file.
std::shared_ptr<Asset> LoadClipAsset(const std::filesystem::path& file, const std::string& assetPath) {
  std::string error;
  auto clip = AudioClip::TryLoad(file, error);
  if (!clip) throw DataError(assetPath, "", error.empty() ? "not a sound this game can read" : error);
  return clip;
}
struct RegisterClipLoaders {
  RegisterClipLoaders() {
    AssetDatabase::RegisterExtension(".wav", LoadClipAsset);
    AssetDatabase::RegisterExtension(".ogg", LoadClipAsset);
  }
} registerClipLoaders;
}  // namespace

}  // namespace engine
