// A sound as 16-bit PCM: mono or stereo, any sample rate. Loaded from WAV (PCM 8 or 16 bit) or
// Ogg Vorbis (through libvorbisfile) or made in code. Clips are shared, read-only assets; the
// audio device uploads each one to the sound library on first play.
//
// A long Ogg file (music) is streamed: loading checks its pages and reads its headers, and keeps
// the file; the device decodes it in chunks as it plays, through a Reader. Decoding a few
// minutes of music whole would hold up start-up for tens of milliseconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  // Interleaved samples: frames * channels values. Null (and the reason in `error`) when the
  // description is unusable: no samples, 0 or more than 2 channels, a rate outside 1..384000 Hz,
  // or a sample count that is not a whole number of frames.
  static std::shared_ptr<AudioClip> Create(const std::string& name, int channels, int frequency,
                                           std::vector<int16_t> interleaved, std::string* error = nullptr);

  // Reads a WAV or Ogg Vorbis file (told apart by their contents, not the extension). Null when
  // the file is missing, truncated or of a kind we do not play; `error` then says which file and
  // why. TryLoad is silent; Load logs that reason as an error line.
  static std::shared_ptr<AudioClip> TryLoad(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
  // The same from bytes already in memory; `sourceName` names them in the error.
  static std::shared_ptr<AudioClip> TryLoadFromMemory(const uint8_t* bytes, size_t size,
                                                      const std::string& sourceName, std::string& error);

  int samples() const { return frames_; }  // per channel (frames)
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }  // Hz
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }  // seconds

  // Every sample, interleaved; a streamed clip is decoded whole on the first call.
  const std::vector<int16_t>& data() const;
  // Shared with the device's upload cache so it can tell when the clip has gone.
  const std::shared_ptr<const std::vector<int16_t>>& sharedData() const {
    data();
    return data_;
  }

  // Ogg files at least this long stream.
  static constexpr double kStreamFromSeconds = 10.0;
  bool streamed() const { return encoded_ != nullptr; }

  // Reads the clip's frames in order from a position on, decoding as it goes when streamed.
  class Reader {
   public:
    virtual ~Reader() = default;
    // To `frame` (clamped to the clip); false when the stream cannot get there.
    virtual bool Seek(int frame) = 0;
    // Up to `frames` frames into `out` (interleaved); the frames read, 0 at the end, -1 on data
    // the decoder refuses (`error` says why).
    virtual int Read(int16_t* out, int frames) = 0;
    std::string error;
  };
  std::unique_ptr<Reader> OpenReader() const;

 private:
  friend struct AudioClipLoader;
  mutable std::shared_ptr<const std::vector<int16_t>> data_;
  std::shared_ptr<const std::vector<uint8_t>> encoded_;  // the Ogg file of a streamed clip
  int frames_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
};

}  // namespace engine
