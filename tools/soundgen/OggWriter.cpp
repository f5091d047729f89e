/*
 * Packets queue up as body bytes plus a table of segment lengths, and FlushPage turns both into
 * one page appended to the output. AddPacket flushes before a packet that would not fit, and after
 * the first one or on request. Finish moves the output out, so it must be the last call.
 */
#include "tools/soundgen/OggWriter.h"

#include <array>
#include <cstddef>

namespace soundgen {

namespace {

// Ogg's CRC: polynomial 0x04c11db7, most significant bit first, no reflection, starting at 0.
uint32_t Crc(const std::vector<uint8_t>& data, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int j = 0; j < 8; ++j) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = from; i < data.size(); ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

void Put(std::vector<uint8_t>& v, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void OggWriter::AddPacket(const std::vector<uint8_t>& packet, int64_t granule, bool flushAfter) {
  const size_t segments = packet.size() / 255 + 1;
  // The check for an empty page keeps a packet over 8192 bytes from pushing out a blank page
  // first.
  if (!lacing_.empty() && (lacing_.size() + segments > 255 || body_.size() + packet.size() > 8192)) FlushPage(false);
  for (size_t i = 0; i + 1 < segments; ++i) lacing_.push_back(255);
  // A length below 255 ends the packet: 600 bytes give 255, 255, 90, and exactly 255 bytes give
  // 255, 0.
  lacing_.push_back(static_cast<uint8_t>(packet.size() % 255));
  body_.insert(body_.end(), packet.begin(), packet.end());
  granule_ = granule;
  if (flushAfter || first_) FlushPage(false);
}

void OggWriter::FlushPage(bool last) {
  const size_t start = out_.size();
  out_.insert(out_.end(), {'O', 'g', 'g', 'S', 0});
  out_.push_back(static_cast<uint8_t>((first_ ? 0x02 : 0) | (last ? 0x04 : 0)));
  Put(out_, static_cast<uint64_t>(granule_), 8);
  Put(out_, serial_, 4);
  Put(out_, sequence_++, 4);
  const size_t crcAt = out_.size();
  Put(out_, 0, 4);
  out_.push_back(static_cast<uint8_t>(lacing_.size()));
  out_.insert(out_.end(), lacing_.begin(), lacing_.end());
  out_.insert(out_.end(), body_.begin(), body_.end());
  // The sum runs over the whole page while its CRC field is still zero, and is patched in
  // afterwards.
  const uint32_t crc = Crc(out_, start);
  for (int i = 0; i < 4; ++i) out_[crcAt + i] = static_cast<uint8_t>(crc >> (8 * i));
  body_.clear();
  lacing_.clear();
  first_ = false;
}

std::vector<uint8_t> OggWriter::Finish() {
  FlushPage(true);
  return std::move(out_);
}

}  // namespace soundgen
