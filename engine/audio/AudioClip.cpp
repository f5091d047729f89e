/*
 * Turns WAV or Ogg Vorbis bytes into clips and reads their frames back. TryLoad reads a file whole
 * and hands it to TryLoadFromMemory, which picks the decoder by the first four bytes. Short sounds
 * become 16-bit samples through Create; an Ogg file known to last ten seconds or more keeps its
 * encoded bytes, and a reader from OpenReader decodes them as it goes. Readers share the clip's
 * samples or bytes but keep their own position. A refused file gives null and a reason, which Load
 * logs and the asset loader throws as a DataError.
 */
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataError.h"
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// The reference Vorbis decoder: fuzzed upstream, unlike the small single-file one we used
// before, which crashed on a damaged setup header.
#include <vorbis/vorbisfile.h>

namespace engine {

namespace {

// Little-endian whatever the machine: bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Bytes are widened before the shift; as a plain int, a top byte of 0x80 or more would be shifted
// into the sign bit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string DescribeVorbisError(long code) {
  switch (code) {
    case OV_EREAD: return "cannot be read";
    case OV_ENOTVORBIS: return "does not hold a Vorbis stream";
    case OV_EVERSION: return "has an unknown Vorbis version";
    case OV_EBADHEADER: return "has a broken Vorbis header";
    case OV_EFAULT: return "upsets the Vorbis decoder (internal fault)";
    case OV_HOLE: return "has a gap in its data (a damaged or missing page)";
    case OV_EBADLINK: return "has a broken link between its streams";
    case OV_EINVAL: return "has an invalid Vorbis stream";
    case OV_EIMPL: return "uses a Vorbis feature that is not implemented";
    default: return "is not a readable Ogg Vorbis stream (code " + std::to_string(code) + ")";
  }
}

// The decoder reads the file from memory through these.
struct OggMemory {
  // Borrowed: the bytes must outlive the decoder that reads through this.
  const uint8_t* bytes;
  size_t size;
  // Stays within 0..size, so size - at cannot wrap.
  size_t at = 0;
};
// Works like fread: copies whole items and returns their number. With 10 bytes left, a request for
// 5 items of 4 bytes gives 2 items and moves `at` by 8.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<OggMemory*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (m->size - m->at) / size);
  std::memcpy(out, m->bytes + m->at, n * size);
  m->at += n * size;
  return n;
}
// Works like fseek. The offset is compared with the room on either side of `base`: at byte 40 of
// 100, SEEK_CUR accepts -40 to 60 and leaves `at` alone for anything else. Landing on the end is
// allowed; the next read then gives 0.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<OggMemory*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                       : static_cast<ogg_int64_t>(m->size);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (offset < -base || offset > static_cast<ogg_int64_t>(m->size) - base) return -1;
  m->at = static_cast<size_t>(base + offset);
  return 0;
}
long OggTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->at); }

// Longest clip we decode whole (a few minutes of music): a small damaged file cannot make us
// decode without end.
constexpr size_t kMaxDecodedFrames = size_t(20) * 60 * 48000;

// Walks the Ogg pages: every page must fit in the file and the last must close the stream.
// The decoder happily decodes the front of a cut file, so a cut is caught here.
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
    // The body is as long as the sum of the segment table: entries 255, 255 and 40 make 550 bytes,
    // and the page 27 + 3 + 550 = 580.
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

// Page checksums (CRC-32, polynomial 0x04c11db7, over the page with its checksum field zeroed).
// A streamed clip is not decoded at load, so a damaged page is caught here instead.
uint32_t OggCrc(const uint8_t* page, size_t size) {
  // Built on the first call. Entry i is byte i put through eight shifts from the top bit down: 1
  // starts as 0x01000000, reaches 0x80000000 after seven, and the eighth drops that bit and leaves
  // 0x04c11db7.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  // Ogg starts from zero and does not invert the result, so the common zip CRC-32 gives other
  // values.
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    // Bytes 22 to 25 hold the checksum itself. They count as zero here, which leaves the caller's
    // read-only page as it is.
    const uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xff];
  }
  return crc;
}

bool CheckOggChecksums(const uint8_t* bytes, size_t size, std::string& why) {
  // CheckOggPages has walked these pages already, so every length here fits.
  for (size_t at = 0; at < size;) {
    const int segments = bytes[at + 26];
    size_t body = 0;
    for (int i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    const size_t pageSize = 27 + segments + body;
    if (OggCrc(bytes + at, pageSize) != ReadU32(bytes + at + 22)) {
      why = "has a damaged page at byte " + std::to_string(at) + " (checksum mismatch)";
      return false;
    }
    at += pageSize;
  }
  return true;
}

// Opens a Vorbis stream over `memory` and checks its layout: one or two channels, a sane rate,
// the same in every link of a chained file. On failure `why` says what is wrong and nothing is
// left open.
bool OpenOgg(OggMemory& memory, OggVorbis_File& vf, int& channels, long& rate, std::string& why) {
  // No close callback: ov_clear then leaves the memory to its owner. The decoder keeps the address
  // of `memory`, which must stay put until ov_clear.
  const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
  if (const int code = ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks); code < 0) {
    why = DescribeVorbisError(code);
    return false;  // ov_open_callbacks has already cleaned up
  }
  const vorbis_info* info = ov_info(&vf, -1);
  channels = info ? info->channels : 0;
  rate = info ? info->rate : 0;
  if (channels < 1 || channels > 2) {
    why = "has " + std::to_string(channels) + " channels; only mono and stereo are played";
  } else if (rate < 1 || rate > 384000) {
    why = "has a sample rate of " + std::to_string(rate) + " Hz";
  } else {
    return true;
  }
  // The stream did open, so it is cleared here; a caller that gets false must not clear it again.
  ov_clear(&vf);
  return false;
}

// Decodes up to `frames` frames; -1 (and `why`) on a decode error.
long DecodeOgg(OggVorbis_File& vf, int channels, long rate, int16_t* out, long frames, std::string& why) {
  long done = 0;
  while (done < frames) {
    int link = 0;
    // At most 4096 frames a call, in bytes: 16384 for stereo. ov_read may return less than it is
    // asked for, hence the loop.
    const int bytes = static_cast<int>(std::min<long>(frames - done, 4096) * channels * 2);
    const long got = ov_read(&vf, reinterpret_cast<char*>(out + done * channels), bytes, 0 /* little endian */, 2, 1, &link);
    // The end of the stream. The count so far is returned, and a call that starts at the end
    // returns 0.
    if (got == 0) break;
    if (got < 0) {
      why = DescribeVorbisError(got);
      return -1;
    }
    // A chained file may change its layout from one link to the next; a clip has one.
    const vorbis_info* now = ov_info(&vf, link);
    if (!now || now->channels != channels || now->rate != rate) {
      why = "changes its channels or rate part way";
      return -1;
    }
    // Bytes to frames: 4096 bytes of stereo are 1024 frames.
    done += got / (2 * channels);
  }
  return done;
}

// The frames of a clip in memory, or of a streamed one decoded as they are read.
class PcmReader final : public AudioClip::Reader {
 public:
  // `channels` must not be zero, as Seek and Read divide by it; Create lets only 1 or 2 through.
  PcmReader(std::shared_ptr<const std::vector<int16_t>> pcm, int channels) : pcm_(std::move(pcm)), channels_(channels) {}
  bool Seek(int frame) override {
    at_ = std::clamp<size_t>(static_cast<size_t>(std::max(frame, 0)), 0, pcm_->size() / channels_);
    return true;
  }
  int Read(int16_t* out, int frames) override {
    // at_ is at most the frame count, so the subtraction cannot wrap. With 5 frames left, asking
    // for 8 gives 5, then 0.
    const size_t n = std::min(static_cast<size_t>(std::max(frames, 0)), pcm_->size() / channels_ - at_);
    std::memcpy(out, pcm_->data() + at_ * channels_, n * channels_ * sizeof(int16_t));
    at_ += n;
    return static_cast<int>(n);
  }

 private:
  std::shared_ptr<const std::vector<int16_t>> pcm_;
  size_t channels_;
  size_t at_ = 0;
};

// Each reader has its own decoder over the clip's shared bytes, so several can play one clip from
// different places. The decoder points at memory_, so a reader must not be copied or moved.
class OggReader final : public AudioClip::Reader {
 public:
  // memory_ points into bytes_, which is declared first and therefore set first. If opening fails,
  // `error` keeps the reason, Seek gives false and Read gives -1.
  explicit OggReader(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)), memory_{bytes_->data(), bytes_->size()} {
    open_ = OpenOgg(memory_, vf_, channels_, rate_, error);
  }
  ~OggReader() override {
    if (open_) ov_clear(&vf_);
  }
  bool Seek(int frame) override {
    if (!open_) return false;
    const int code = ov_pcm_seek(&vf_, std::max<ogg_int64_t>(frame, 0));
    if (code < 0) error = DescribeVorbisError(code);
    return code == 0;
  }
  int Read(int16_t* out, int frames) override {
    if (!open_) return -1;
    return static_cast<int>(DecodeOgg(vf_, channels_, rate_, out, frames, error));
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  OggMemory memory_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int channels_ = 0;
  long rate_ = 0;
};

}  // namespace

// Outside the unnamed namespace because AudioClip names it as a friend; ReadOgg fills the private
// fields of streamed clips directly.
struct AudioClipLoader {
  static std::shared_ptr<AudioClip> ReadOgg(const uint8_t* bytes, size_t size, const std::string& name, std::string& error) {
    std::string why;
    auto fail = [&](const std::string& reason) -> std::shared_ptr<AudioClip> {
      error = name + ": Ogg file " + reason;
      return nullptr;
    };
    if (!CheckOggPages(bytes, size, why)) return fail(why);
    OggMemory memory{bytes, size};
    OggVorbis_File vf;
    int channels = 0;
    long rate = 0;
    if (!OpenOgg(memory, vf, channels, rate, why)) return fail(why);
    // Frames over all links, or negative when unknown. A negative total meets neither condition
    // below, so the file is decoded whole.
    const ogg_int64_t total = ov_seekable(&vf) ? ov_pcm_total(&vf, -1) : -1;
    if (total > static_cast<ogg_int64_t>(kMaxDecodedFrames)) {
      ov_clear(&vf);
      return fail("is longer than " + std::to_string(kMaxDecodedFrames / 48000 / 60) + " minutes");
    }
    // The threshold is in frames at the file's own rate: at 44100 Hz, 441000 frames or more are
    // streamed.
    if (total >= static_cast<ogg_int64_t>(AudioClip::kStreamFromSeconds * static_cast<double>(rate))) {
      bool sameLayout = true;
      // DecodeOgg would notice a change of layout only while playing, so the links' headers are
      // compared now.
      for (int link = 0; link < ov_streams(&vf); ++link) {
        const vorbis_info* li = ov_info(&vf, link);
        sameLayout = sameLayout && li && li->channels == channels && li->rate == rate;
      }
      ov_clear(&vf);
      if (!sameLayout) return fail("changes its channels or rate part way");
      if (!CheckOggChecksums(bytes, size, why)) return fail(why);
      // Create is passed over: data_ stays null until data() is called. The frame count fits an
      // int, since it is at most 57,600,000 here.
      auto clip = std::make_shared<AudioClip>();
      clip->SetName(name);
      clip->frames_ = static_cast<int>(total);
      clip->channels_ = channels;
      clip->frequency_ = static_cast<int>(rate);
      // A copy, because `bytes` belongs to the caller and readers need the file for as long as
      // they are open.
      clip->encoded_ = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
      return clip;
    }
    std::vector<int16_t> pcm;
    for (;;) {
      const size_t at = pcm.size();
      // Room for 8192 more frames, cut back below to what was decoded. The last round decodes none
      // and restores the old size.
      pcm.resize(at + 8192 * static_cast<size_t>(channels));
      const long got = DecodeOgg(vf, channels, rate, pcm.data() + at, 8192, why);
      if (got < 0) {
        ov_clear(&vf);
        return fail(why);
      }
      pcm.resize(at + static_cast<size_t>(got) * static_cast<size_t>(channels));
      if (got == 0) break;
      // The limit is tested again on the frames really decoded, since the total may be unknown.
      if (pcm.size() / static_cast<size_t>(channels) > kMaxDecodedFrames) {
        ov_clear(&vf);
        return fail("is longer than " + std::to_string(kMaxDecodedFrames / 48000 / 60) + " minutes");
      }
    }
    ov_clear(&vf);
    auto clip = AudioClip::Create(name, channels, static_cast<int>(rate), std::move(pcm), &why);
    if (!clip) error = name + ": Ogg file " + why;
    return clip;
  }
};

namespace {

// Walks the RIFF chunks up to the data chunk, then converts its samples to 16 bit. The walk ends
// at the data, so a format chunk has to come before it; chunks of other kinds are skipped.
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
    // A chunk that claims more than is left ends the walk, and the tests below decide on what was
    // found. An odd chunk of 5 bytes steps 8 + 5 + 1 = 14.
    if (step > size - at) break;
    at += step;
  }
  if (formatTag < 0) return fail("has no format chunk");
  if (!data) return fail("has no data chunk (truncated?)");
  if (formatTag != 1) return fail("is not PCM (format tag " + std::to_string(formatTag) + "); only PCM is played");
  if (bits != 8 && bits != 16) return fail("has " + std::to_string(bits) + "-bit samples; only 8 and 16 bit are played");
  if (channels < 1 || channels > 2)
    return fail("has " + std::to_string(channels) + " channels; only mono and stereo are played");
  // The conversion below reads samples packed without gaps: 16-bit stereo must have blocks of 2 *
  // 16 / 8 = 4 bytes.
  if (blockAlign != channels * bits / 8) return fail("has an inconsistent block size");
  size_t values = dataSize / (bits / 8);
  // Drops an incomplete last frame, which Create would refuse: 10 bytes of 16-bit stereo are 5
  // values, of which 4 stay.
  values -= values % static_cast<size_t>(channels);
  std::vector<int16_t> pcm(values);
  if (bits == 16) {
    for (size_t i = 0; i < values; ++i) pcm[i] = static_cast<int16_t>(ReadU16(data + 2 * i));
  } else {
    // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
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
  // Tested first, because later tests divide by `channels`.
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

// For a streamed clip the first call fills the mutable data_, so two threads must not make it at
// once. The reference holds as long as the clip, since data_ is not replaced once set.
const std::vector<int16_t>& AudioClip::data() const {
  if (!data_) {
    // A streamed clip asked for whole: decode it once. A fault part way keeps what came before.
    std::vector<int16_t> pcm(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
    auto reader = OpenReader();
    int got = reader->Read(pcm.data(), frames_);
    if (got < 0) {
      Log::Error("Audio clip " + name() + ": Ogg file " + reader->error);
      got = 0;
    }
    pcm.resize(static_cast<size_t>(got) * static_cast<size_t>(channels_));
    // Set even after a failed read, so later calls neither decode nor log again.
    data_ = std::make_shared<const std::vector<int16_t>>(std::move(pcm));
  }
  return *data_;
}

std::unique_ptr<AudioClip::Reader> AudioClip::OpenReader() const {
  // Tested first: a streamed clip has data_ as well once data() has been called.
  if (encoded_) return std::make_unique<OggReader>(encoded_);
  return std::make_unique<PcmReader>(data_, channels_);
}

std::shared_ptr<AudioClip> AudioClip::TryLoadFromMemory(const uint8_t* bytes, size_t size, const std::string& sourceName,
                                                        std::string& error) {
  error.clear();
  std::shared_ptr<AudioClip> clip;
  if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
    clip = ReadWav(bytes, size, sourceName, error);
  } else if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
    clip = AudioClipLoader::ReadOgg(bytes, size, sourceName, error);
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
  // One read of the whole file: a stream iterator goes a byte at a time.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::filesystem::file_size(file, ec)));
  if (ec || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = file.string() + ": cannot be read";
    return nullptr;
  }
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
