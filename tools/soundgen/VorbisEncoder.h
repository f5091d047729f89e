// Encodes the game's music to Ogg Vorbis with the reference encoder (libvorbisenc), in its
// variable-bit-rate mode at a chosen quality. The stream serial number is fixed and nothing
// else varies, so the same samples always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

class VorbisEncoder {
 public:
  // quality: libvorbisenc's scale, -0.1 (smallest) to 1.0 (best).
  explicit VorbisEncoder(float quality = 0.5f) : quality_(quality) {}
  // Mono samples in -1..1 to a complete Ogg Vorbis file; empty, with the reason in `error`,
  // when the encoder refuses the settings.
  std::vector<uint8_t> EncodeMono(const std::vector<float>& samples, int rate, std::string& error) const;

 private:
  float quality_;
};

}  // namespace soundgen
