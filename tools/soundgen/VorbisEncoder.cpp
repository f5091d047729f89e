#include "tools/soundgen/VorbisEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>

#include "tools/soundgen/BitWriter.h"
#include "tools/soundgen/OggWriter.h"

namespace soundgen {

namespace {

constexpr int kBlockLog = 10;
constexpr int kN = 1 << kBlockLog;  // block length
constexpr int kHalf = kN / 2;       // coefficients per block, and the hop
constexpr int kPartition = 16;      // residue partition length

// Vorbis' float format: 21-bit mantissa, exponent biased by 788, sign bit.
uint32_t PackFloat(int value) {
  const uint32_t sign = value < 0 ? 0x80000000u : 0;
  const uint32_t mantissa = static_cast<uint32_t>(std::abs(value));
  return sign | (788u << 21) | mantissa;
}

int ILog(uint32_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// The decoder's floor1 amplitude table (index 0..255), a geometric series from 1.0649863e-7 to 1.
double FloorAmplitude(int y) { return 1.0649863e-07 * std::exp(y * std::log(1.0 / 1.0649863e-07) / 255.0); }

// Code lengths of a Huffman code for `counts` (all above zero), no longer than 24 bits.
std::vector<int> HuffmanLengths(std::vector<uint64_t> counts) {
  for (;;) {
    const size_t n = counts.size();
    std::vector<int> parent(2 * n, -1);
    using Node = std::pair<uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
    for (size_t i = 0; i < n; ++i) heap.push({counts[i], static_cast<int>(i)});
    int next = static_cast<int>(n);
    while (heap.size() > 1) {
      auto a = heap.top();
      heap.pop();
      auto b = heap.top();
      heap.pop();
      parent[a.second] = parent[b.second] = next;
      heap.push({a.first + b.first, next++});
    }
    std::vector<int> lengths(n);
    int longest = 0;
    for (size_t i = 0; i < n; ++i) {
      int d = 0;
      for (int p = parent[i]; p >= 0; p = parent[p]) ++d;
      lengths[i] = std::max(d, 1);
      longest = std::max(longest, lengths[i]);
    }
    if (longest <= 24) return lengths;
    for (auto& c : counts) c = c / 2 + 1;  // flatten and try again
  }
}

// Codewords for lengths as the Vorbis decoder assigns them: in entry order, each the lowest
// free codeword of its length (libvorbis' marker walk).
std::vector<uint32_t> Codewords(const std::vector<int>& lengths) {
  uint32_t marker[33] = {};
  std::vector<uint32_t> words(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    const int length = lengths[i];
    uint32_t entry = marker[length];
    words[i] = entry;
    for (int j = length; j > 0; --j) {
      if (marker[j] & 1) {
        if (j == 1)
          marker[1]++;
        else
          marker[j] = marker[j - 1] << 1;
        break;
      }
      marker[j]++;
    }
    for (int j = length + 1; j < 33; ++j) {
      if ((marker[j] >> 1) == entry) {
        entry = marker[j];
        marker[j] = marker[j - 1] << 1;
      } else {
        break;
      }
    }
  }
  return words;
}

struct Block {
  int floorY = -1;         // -1: silent block
  std::vector<int> q;      // kHalf quantised coefficients
};

}  // namespace

std::vector<uint8_t> VorbisEncoder::EncodeMono(const std::vector<float>& samples, int rate) const {
  const int64_t length = static_cast<int64_t>(samples.size());
  // Block j covers padded samples [j*kHalf, j*kHalf + kN); the signal starts kHalf in, so the
  // first block's second half and so on overlap real sound. Packet j (j >= 1) yields kHalf.
  const int64_t packets = (length + kHalf - 1) / kHalf + 1;
  std::vector<float> padded(static_cast<size_t>((packets + 1) * kHalf), 0.0f);
  std::copy(samples.begin(), samples.end(), padded.begin() + kHalf);

  // Window and MDCT kernel. The decoder's inverse transform is unnormalised, so the forward
  // one carries the 4/N that makes windowed overlap-add give the input back.
  std::vector<float> window(kN);
  for (int n = 0; n < kN; ++n) {
    const double s = std::sin((n + 0.5) / kN * M_PI);
    window[n] = static_cast<float>(std::sin(M_PI / 2 * s * s));
  }
  std::vector<float> kernel(static_cast<size_t>(kHalf) * kN);
  for (int k = 0; k < kHalf; ++k)
    for (int n = 0; n < kN; ++n)
      kernel[static_cast<size_t>(k) * kN + n] =
          static_cast<float>(std::cos(2 * M_PI / kN * (n + 0.5 + kN / 4.0) * (k + 0.5)) * 4.0 / kN);

  const int maxQ = steps_;
  std::vector<Block> blocks(static_cast<size_t>(packets));
  std::vector<uint64_t> counts(2 * maxQ + 1, 1);
  std::vector<float> frame(kN);
  std::vector<double> coeff(kHalf);
  for (int64_t j = 0; j < packets; ++j) {
    for (int n = 0; n < kN; ++n) frame[n] = padded[static_cast<size_t>(j * kHalf + n)] * window[n];
    double peak = 0;
    for (int k = 0; k < kHalf; ++k) {
      const float* row = &kernel[static_cast<size_t>(k) * kN];
      double acc = 0;
      for (int n = 0; n < kN; ++n) acc += row[n] * frame[n];
      coeff[k] = acc;
      peak = std::max(peak, std::fabs(acc));
    }
    Block& b = blocks[static_cast<size_t>(j)];
    if (peak < 1e-6) continue;
    // The smallest floor that keeps every coefficient within the quantiser.
    int y = 0;
    while (y < 255 && peak / FloorAmplitude(y) > maxQ) ++y;
    const double step = FloorAmplitude(y);
    b.floorY = y;
    b.q.resize(kHalf);
    for (int k = 0; k < kHalf; ++k) b.q[k] = std::clamp(static_cast<int>(std::lround(coeff[k] / step)), -maxQ, maxQ);
    for (int p = 0; p < kHalf; p += kPartition) {
      bool any = false;
      for (int k = p; k < p + kPartition; ++k) any |= b.q[k] != 0;
      if (any)
        for (int k = p; k < p + kPartition; ++k) counts[b.q[k] + maxQ]++;
    }
  }
  const std::vector<int> lengths = HuffmanLengths(counts);
  const std::vector<uint32_t> words = Codewords(lengths);

  OggWriter ogg(0x53525054u);
  {  // identification header
    BitWriter w;
    w.Write(1, 8);
    w.WriteBytes("vorbis", 6);
    w.Write(0, 32);  // version
    w.Write(1, 8);   // channels
    w.Write(static_cast<uint32_t>(rate), 32);
    w.Write(0, 32);
    w.Write(0, 32);
    w.Write(0, 32);
    w.Write(kBlockLog, 4);  // both block sizes the same
    w.Write(kBlockLog, 4);
    w.Write(1, 1);
    ogg.AddPacket(w.bytes(), 0);
  }
  {  // comment header
    BitWriter w;
    w.Write(3, 8);
    w.WriteBytes("vorbis", 6);
    const char* vendor = "serpent soundgen";
    w.Write(static_cast<uint32_t>(std::strlen(vendor)), 32);
    w.WriteBytes(vendor, static_cast<int>(std::strlen(vendor)));
    w.Write(0, 32);
    w.Write(1, 1);
    ogg.AddPacket(w.bytes(), 0);
  }
  {  // setup header
    BitWriter w;
    w.Write(5, 8);
    w.WriteBytes("vorbis", 6);
    w.Write(2 - 1, 8);  // two codebooks
    // Book 0: the partition class (0: all zero, 1: coded), one bit.
    w.Write(0x564342, 24);
    w.Write(1, 16);
    w.Write(2, 24);
    w.Write(0, 1);  // not ordered
    w.Write(0, 1);  // not sparse
    w.Write(0, 5);
    w.Write(0, 5);
    w.Write(0, 4);  // no value lookup
    // Book 1: one residue value per codeword, -maxQ..maxQ.
    const int entries = 2 * maxQ + 1;
    w.Write(0x564342, 24);
    w.Write(1, 16);
    w.Write(static_cast<uint32_t>(entries), 24);
    w.Write(0, 1);
    w.Write(0, 1);
    for (int l : lengths) w.Write(static_cast<uint32_t>(l - 1), 5);
    w.Write(1, 4);  // lookup type 1
    w.Write(PackFloat(-maxQ), 32);
    w.Write(PackFloat(1), 32);
    const int valueBits = ILog(static_cast<uint32_t>(entries - 1));
    w.Write(static_cast<uint32_t>(valueBits - 1), 4);
    w.Write(0, 1);  // no sequence
    for (int i = 0; i < entries; ++i) w.Write(static_cast<uint32_t>(i), valueBits);
    // Time domain transforms: one placeholder.
    w.Write(0, 6);
    w.Write(0, 16);
    // Floor 1 with no partitions: just the two end posts, one line across the block.
    w.Write(0, 6);
    w.Write(1, 16);
    w.Write(0, 5);           // partitions
    w.Write(0, 2);           // multiplier 1
    w.Write(kBlockLog - 1, 4);  // range bits: the last post sits at kHalf
    // Residue type 1 over the whole block.
    w.Write(0, 6);
    w.Write(1, 16);
    w.Write(0, 24);
    w.Write(kHalf, 24);
    w.Write(kPartition - 1, 24);
    w.Write(2 - 1, 6);  // classifications
    w.Write(0, 8);      // class book
    w.Write(0, 3);      // class 0: no books
    w.Write(0, 1);
    w.Write(1, 3);      // class 1: book on pass 0
    w.Write(0, 1);
    w.Write(1, 8);
    // Mapping 0: one submap, no coupling.
    w.Write(0, 6);
    w.Write(0, 16);
    w.Write(0, 1);
    w.Write(0, 1);
    w.Write(0, 2);
    w.Write(0, 8);
    w.Write(0, 8);  // floor 0
    w.Write(0, 8);  // residue 0
    // Mode 0: short blocks.
    w.Write(0, 6);
    w.Write(0, 1);
    w.Write(0, 16);
    w.Write(0, 16);
    w.Write(0, 8);
    w.Write(1, 1);
    ogg.AddPacket(w.bytes(), 0, true);
  }
  for (int64_t j = 0; j < packets; ++j) {
    const Block& b = blocks[static_cast<size_t>(j)];
    BitWriter w;
    w.Write(0, 1);  // audio packet; one mode, so no mode bits
    if (b.floorY < 0) {
      w.Write(0, 1);  // silent: the floor is unused and no residue follows
    } else {
      w.Write(1, 1);
      w.Write(static_cast<uint32_t>(b.floorY), 8);
      w.Write(static_cast<uint32_t>(b.floorY), 8);
      for (int p = 0; p < kHalf; p += kPartition) {
        bool any = false;
        for (int k = p; k < p + kPartition; ++k) any |= b.q[k] != 0;
        w.WriteCodeword(any ? 1 : 0, 1);
        if (!any) continue;
        for (int k = p; k < p + kPartition; ++k) {
          const int e = b.q[k] + maxQ;
          w.WriteCodeword(words[e], lengths[e]);
        }
      }
    }
    // The last page's position trims the final block to the real length.
    const int64_t granule = std::min<int64_t>(j * kHalf, length);
    ogg.AddPacket(w.bytes(), j + 1 == packets ? length : granule);
  }
  return ogg.Finish();
}

}  // namespace soundgen
