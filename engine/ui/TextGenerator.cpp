/*
 * Places glyphs in three steps: split the text into index ranges, one per line, drop the lines
 * that exceed the height when truncating, then position the glyphs of those left. Breaking and
 * placing use the same advances and kerning, so a line measured to fit is drawn at that width.
 * Coordinates are pixels with y up, so baselines descend from the top of the block. No layout
 * state is kept between calls.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

namespace {

struct Line {
  size_t begin, end;  // [begin, end) into the text, line break excluded
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

TextLayout TextGenerator::Generate(Font& font, const std::vector<RichChar>& text, const TextSettings& s) {
  TextLayout out;
  if (s.pixelSize <= 0) return out;
  int raster = std::clamp(static_cast<int>(std::lround(s.pixelSize)), 1, Font::kMaxRasterSize);
  // Glyphs are rasterised at a whole size and scaled to the exact one: 14.4 uses raster 14 with k
  // about 1.029.
  float k = s.pixelSize / static_cast<float>(raster);  // > 1 only past the raster limit
  Font::Metrics m = font.GetMetrics(s.pixelSize);
  auto advanceOf = [&](size_t i) {
    float a = font.GetGlyph(text[i].codepoint, raster).advance * k;
    return a;
  };
  // Kerning is requested at the exact size, so unlike the advance it is not multiplied by k.
  auto kern = [&](size_t prev, size_t i) { return font.GetKerning(text[prev].codepoint, text[i].codepoint, s.pixelSize); };
  // Width of [b, e) without trailing spaces.
  auto measure = [&](size_t b, size_t e) {
    while (e > b && IsSpace(text[e - 1].codepoint)) --e;
    float w = 0;
    for (size_t i = b; i < e; ++i) w += advanceOf(i) + (i > b ? kern(i - 1, i) : 0);
    return w;
  };

  // Break into lines.
  std::vector<Line> lines;
  size_t lineStart = 0;
  // SIZE_MAX means the current line has no space to break at.
  size_t lastSpace = SIZE_MAX;
  float pen = 0;
  // Half a pixel of slack keeps rounding from wrapping text that exactly fills the width.
  const float maxWidth = s.extents.x + 0.5f;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i].codepoint;
    if (c == U'\n') {
      lines.push_back({lineStart, i});
      lineStart = i + 1;
      lastSpace = SIZE_MAX;
      pen = 0;
      continue;
    }
    float adv = advanceOf(i) + (i > lineStart ? kern(i - 1, i) : 0);
    // Spaces may hang past the edge, since measure ignores trailing ones. Requiring i > lineStart
    // gives each wrapped line at least one character, even in a rectangle narrower than a glyph.
    if (s.wrap && !IsSpace(c) && i > lineStart && pen + adv > maxWidth) {
      if (lastSpace != SIZE_MAX && lastSpace >= lineStart) {
        // Back to the last space: the word so far moves to the next line.
        lines.push_back({lineStart, lastSpace});
        // The space itself belongs to neither line. With 10-pixel letters, a 5-pixel space, no
        // kerning and width 40, "aa bb" overflows at the last b (35 + 10): the first line is [0,
        // 2), the next starts at 3 and pen restarts at 10.
        lineStart = lastSpace + 1;
        pen = lineStart < i ? measure(lineStart, i) : 0;
        // Character i may now begin the line, where kerning with its predecessor no longer
        // applies.
        adv = advanceOf(i) + (i > lineStart ? kern(i - 1, i) : 0);
      }
      // A word wider than the line breaks between letters.
      if (i > lineStart && pen + adv > maxWidth) {
        lines.push_back({lineStart, i});
        lineStart = i;
        pen = 0;
        adv = advanceOf(i);
      }
      lastSpace = SIZE_MAX;
    }
    if (IsSpace(c)) lastSpace = i;
    pen += adv;
  }
  // Added unconditionally, so empty text counts as one empty line and a final '\n' leaves an empty
  // line after it.
  lines.push_back({lineStart, text.size()});

  float lineHeight = m.lineHeight() * s.lineSpacing;
  float glyphHeight = m.ascent - m.descent;
  auto blockHeight = [&](size_t n) { return n == 0 ? 0.0f : (static_cast<float>(n) - 1) * lineHeight + glyphHeight; };
  size_t shown = lines.size();
  if (s.truncate)
    while (shown > 0 && blockHeight(shown) > s.extents.y + 0.5f) --shown;
  // Judged on the full line count, so truncated text reports that it does not fit, which best fit
  // depends on.
  out.fits = shown == lines.size() && blockHeight(lines.size()) <= s.extents.y + 0.5f;
  out.lineCount = static_cast<int>(shown);

  int col = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
  int row = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  float h = blockHeight(shown);
  // Height of the block's top above the rectangle's bottom: for extents 100 and block 40 it is
  // 100, 70 or 40.
  float top = row == 0 ? s.extents.y : row == 1 ? (s.extents.y + h) * 0.5f : h;
  float widest = 0;
  for (size_t li = 0; li < shown; ++li) {
    const Line& line = lines[li];
    float width = measure(line.begin, line.end);
    widest = std::max(widest, width);
    if (width > maxWidth) out.fits = false;
    float x = col == 0 ? 0 : col == 1 ? (s.extents.x - width) * 0.5f : s.extents.x - width;
    x = std::round(x);
    float baseline = std::round(top - m.ascent - static_cast<float>(li) * lineHeight);
    for (size_t i = line.begin; i < line.end; ++i) {
      if (i > line.begin) x += kern(i - 1, i);
      const Font::Glyph& g = font.GetGlyph(text[i].codepoint, raster);
      // A glyph with a negative page gets no quad but still advances the pen.
      if (g.page >= 0) {
        GlyphQuad q;
        // Only the drawn position is rounded; x keeps its fraction so errors do not add up.
        // Advances of 7.4 from 0 land at 7, 15 and 22.
        float gx = std::round(x);
        q.min = Vector2(gx, baseline) + g.boxMin * k;
        q.max = Vector2(gx, baseline) + g.boxMax * k;
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.page = g.page;
        q.source = text[i];
        out.quads.push_back(q);
      }
      x += g.advance * k;
    }
  }
  out.size = Vector2(widest, h);
  return out;
}

}  // namespace engine
