// Wraps packets into Ogg pages (one logical stream): the first page holds only the first
// packet, a packet never spans pages, and each page carries the granule position of the last
// packet that ends on it.
#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

class OggWriter {
 public:
  explicit OggWriter(uint32_t serial) : serial_(serial) {}
  // `granule`: the stream position once this packet is decoded. `flushAfter` closes the page.
  void AddPacket(const std::vector<uint8_t>& packet, int64_t granule, bool flushAfter = false);
  // Closes the stream: the last page is marked as the end.
  std::vector<uint8_t> Finish();

 private:
  void FlushPage(bool last);

  uint32_t serial_;
  uint32_t sequence_ = 0;
  std::vector<uint8_t> out_;
  std::vector<uint8_t> body_;
  std::vector<uint8_t> lacing_;
  int64_t granule_ = 0;
  bool first_ = true;
};

}  // namespace soundgen
