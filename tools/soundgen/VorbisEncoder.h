// A small Ogg Vorbis encoder for the game's own music, so the repository can ship Ogg without
// an encoding library. It uses a deliberately plain subset of Vorbis I that every decoder
// reads: one block size (1024), a flat floor per block, and residue quantised uniformly with a
// Huffman book built from the whole track. That costs some bits against a real encoder but
// keeps the code small; the music is synthetic and survives a uniform quantiser well.
#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

class VorbisEncoder {
 public:
  // steps: quantiser levels between silence and the loudest coefficient of a block; more is
  // cleaner and larger.
  explicit VorbisEncoder(int steps = 60) : steps_(steps) {}
  // Mono samples in -1..1 to a complete Ogg Vorbis file.
  std::vector<uint8_t> EncodeMono(const std::vector<float>& samples, int rate) const;

 private:
  int steps_;
};

}  // namespace soundgen
