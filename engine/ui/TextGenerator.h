// Lays out rich characters in a rectangle: line breaks at '\n' and, when wrapping, at spaces
// (a word longer than the line breaks between letters); alignment; truncation of lines that do
// not fit. Works in pixels at the size the text is drawn, so glyphs land on whole pixels.
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Font;

struct TextSettings {
  float pixelSize = 14;               // em size in pixels
  Vector2 extents{100, 100};          // rectangle size in pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;                   // break lines at the rectangle's width
  bool truncate = false;              // drop lines that run past the rectangle's bottom
  float lineSpacing = 1;              // multiple of the font's line height
};

struct GlyphQuad {
  Vector2 min{0, 0}, max{0, 0};  // pixels from the rectangle's bottom-left corner
  Vector2 uvMin{0, 0}, uvMax{0, 0};
  int page = 0;
  RichChar source;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  int lineCount = 0;       // lines laid out (after truncation)
  Vector2 size{0, 0};      // pixels taken by the text block (widest line, block height)
  bool fits = true;        // every line is shown and none is wider or taller than the rectangle
};

class TextGenerator {
 public:
  static TextLayout Generate(Font& font, const std::vector<RichChar>& text, const TextSettings& settings);
};

}  // namespace engine
