/*
 * Builds the whole file in memory, a 44-byte header followed by the samples, and writes it in one
 * go.
 */
#include "tools/soundgen/WavFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace soundgen {

namespace {
void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
}  // namespace

// Out-of-range input is clamped, so -1 gives -32767 and -32768 never occurs; 0.5 gives 16384.
std::vector<int16_t> WavFile::ToPcm16(const std::vector<float>& samples) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

bool WavFile::Write(const std::string& path, const SampleBuffer& buffer) {
  const std::vector<int16_t> pcm = ToPcm16(buffer.samples());
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  std::string h = "RIFF";
  // Counts what follows this field: 100 samples are 200 data bytes, so 236.
  Put(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  Put(h, 16, 4);
  Put(h, 1, 2);  // PCM
  Put(h, 1, 2);  // mono
  Put(h, static_cast<uint32_t>(buffer.rate()), 4);
  Put(h, static_cast<uint32_t>(buffer.rate() * 2), 4);
  Put(h, 2, 2);
  Put(h, 16, 2);
  h += "data";
  Put(h, dataBytes, 4);
  // Going through uint16_t keeps the two's complement bits: -2 is stored as FE FF.
  for (int16_t v : pcm) Put(h, static_cast<uint16_t>(v), 2);
  std::ofstream out(path, std::ios::binary);
  out.write(h.data(), static_cast<std::streamsize>(h.size()));
  // A failed open also leaves the stream in a failed state, so it is reported here too.
  return static_cast<bool>(out);
}

}  // namespace soundgen
