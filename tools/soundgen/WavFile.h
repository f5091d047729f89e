// Writes mono 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/SampleBuffer.h"

namespace soundgen {

class WavFile {
 public:
  // -1..1 to 16-bit, rounded; false when the file cannot be written.
  static bool Write(const std::string& path, const SampleBuffer& buffer);
  static std::vector<int16_t> ToPcm16(const std::vector<float>& samples);
};

}  // namespace soundgen
