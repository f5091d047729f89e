// A TrueType font (through stb_truetype) with its glyphs rasterised on demand into atlas pages.
// Pages are RGBA textures, white with the coverage in alpha; the renderer uploads a page again
// when its version changes. Fonts are loaded once per path and shared for the life of the process.
// Metrics are in pixels at a given pixel size (the em size), y up, baseline at 0.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

class Texture2D;

class Font : public Asset {
 public:
  // The font path setting: DejaVu Sans (fonts-dejavu-core) unless changed.
  static std::string defaultPath;
  static std::string defaultBoldPath;

  // The font at `path`, or null with `error` saying why (file missing, not a TrueType font).
  static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);

  struct Glyph {
    int page = -1;  // -1: nothing to draw (a space)
    Vector2 uvMin{0, 0}, uvMax{0, 0};
    Vector2 boxMin{0, 0}, boxMax{0, 0};  // pixels from the pen on the baseline
    float advance = 0;                   // pixels
  };
  struct Metrics {
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
    float lineHeight() const { return ascent - descent + lineGap; }
  };

  // Glyphs are rasterised at most this big; larger text scales the quads.
  static constexpr int kMaxRasterSize = 256;

  Metrics GetMetrics(float pixelSize) const;
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
  float GetKerning(char32_t left, char32_t right, float pixelSize) const;
  bool HasGlyph(char32_t codepoint) const;

  int pageCount() const;
  const Texture2D* page(int index) const;
  const std::string& path() const { return path_; }

  Font();
  ~Font() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace engine
