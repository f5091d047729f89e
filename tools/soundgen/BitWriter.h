// Packs bits least significant first, the order of Vorbis packets.
#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

class BitWriter {
 public:
  void Write(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (bit_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(1u << bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  // A Huffman codeword goes out root first, i.e. its top bit first.
  void WriteCodeword(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Write((code >> i) & 1u, 1);
  }
  void WriteBytes(const char* s, int n) {
    for (int i = 0; i < n; ++i) Write(static_cast<uint8_t>(s[i]), 8);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int bit_ = 0;
};

}  // namespace soundgen
