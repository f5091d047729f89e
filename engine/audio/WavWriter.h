// Streams 16-bit PCM to a WAV file: the header is written up front with empty sizes and
// patched on Close, so a run can append blocks as they are mixed without holding them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with the reason in `error` (naming the file), when the file cannot be made.
  bool Open(const std::string& path, int channels, int frequency, std::string& error);
  // `frames` frames of interleaved samples.
  bool Write(const int16_t* samples, int64_t frames);
  // Fixes the header; false when the file could not be finished.
  bool Close();

  bool isOpen() const { return file_ != nullptr; }
  int64_t framesWritten() const { return frames_; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int channels_ = 0;
  int frequency_ = 0;
  int64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace engine
