/*
 * Samples go through libvorbis in chunks, come out as packets, and are grouped by libogg into
 * pages that are appended to the result. Three header packets come first, then audio until the
 * end-of-stream page is out. The library objects are set up in order of dependence and released in
 * reverse.
 */
#include "tools/soundgen/VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace soundgen {

namespace {

// The page only points into the stream's memory, so its bytes are copied before the next libogg
// call.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> VorbisEncoder::EncodeMono(const std::vector<float>& samples, int rate, std::string& error) const {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (int code = vorbis_encode_init_vbr(&info, 1, rate, quality_); code != 0) {
    error = "libvorbisenc refuses mono at " + std::to_string(rate) + " Hz, quality " + std::to_string(quality_) +
            " (code " + std::to_string(code) + ")";
    // Only `info` has been set up by now, so it is all there is to release.
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "serpent_soundgen");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5e4e7);  // fixed: the same track gives the same file

  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  // The headers end on a page of their own, so audio starts on a fresh page.
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, out);

  const size_t chunk = 4096;
  size_t at = 0;
  bool ended = false;
  while (!ended) {
    // 10000 samples go in as 4096, 4096 and 1808, then a round with n = 0. Empty input starts with
    // that last round.
    const size_t n = std::min(chunk, samples.size() - at);
    if (n > 0) {
      // The library owns this buffer; with one channel only buffer[0] exists.
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(at + n),
                buffer[0]);
      at += n;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0: the end of the input
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is taken here because the bitrate manager hands packets out below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      // Drain every packet and page before feeding more input.
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(page, out);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    if (n == 0 && !ended) {
      // Whatever is left after the last packet.
      while (ogg_stream_flush(&stream, &page) != 0) {
        AppendPage(page, out);
        if (ogg_page_eos(&page)) ended = true;
      }
      // Input is used up, so the loop must stop even if no page carried the end mark.
      ended = true;
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundgen
