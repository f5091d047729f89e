/*
 * Streams interleaved 16-bit samples to disk behind a 44-byte header. Open writes that header with
 * a data size of 0, Write appends blocks and counts their frames, and Close seeks back to rewrite
 * the header from the count. A short write is remembered, so Close reports it as well.
 */
#include "engine/audio/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void MakeHeader(uint8_t* h, int channels, int frequency, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // This size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the data.
  PutU32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);  // PCM
  PutU16(h + 22, static_cast<uint32_t>(channels));
  PutU32(h + 24, static_cast<uint32_t>(frequency));
  // Bytes per second: 48000 Hz stereo gives 48000 * 2 * 2 = 192000.
  PutU32(h + 28, static_cast<uint32_t>(frequency * channels * 2));
  PutU16(h + 32, static_cast<uint32_t>(channels * 2));
  PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int channels, int frequency, std::string& error) {
  // Finishes a capture still open, before the fields its header is computed from are overwritten.
  Close();
  path_ = path;
  channels_ = channels;
  frequency_ = frequency;
  frames_ = 0;
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  uint8_t header[44];
  MakeHeader(header, channels, frequency, 0);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
    error = path + ": cannot be written";
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

bool WavWriter::Write(const int16_t* samples, int64_t frames) {
  if (!file_ || frames <= 0) return file_ != nullptr;
  const size_t count = static_cast<size_t>(frames) * channels_;
  // WAV is little-endian; write byte by byte so the file is right on any host.
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) PutU16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  frames_ += frames;
  return !failed_;
}

bool WavWriter::Close() {
  if (!file_) return true;
  // The RIFF sizes are 32-bit: a longer capture keeps its first 4 GB.
  const uint64_t bytes = static_cast<uint64_t>(frames_) * channels_ * 2;
  // The cap leaves room for the 36 added in MakeHeader: 0xFFFFFFD0 + 36 = 0xFFFFFFF4 still fits in
  // 32 bits.
  const uint32_t dataBytes = bytes > 0xFFFFFFD0ull ? 0xFFFFFFD0u : static_cast<uint32_t>(bytes);
  uint8_t header[44];
  MakeHeader(header, channels_, frequency_, dataBytes);
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file_) == sizeof header;
  // fclose comes first in the expression so the file is closed even when patching failed.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace engine
