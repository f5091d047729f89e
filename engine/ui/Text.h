// Text in a TrueType font: UTF-8 (Cyrillic and all), rich-text colour tags drawn as colours,
// size in canvas units, alignment, wrapping, optional best fit. Glyphs are rasterised at the size
// they appear on screen, so text stays sharp at any canvas scale.
//
// The font is a file path; empty means the default (DejaVu Sans, or its bold face). A font that
// cannot be loaded is reported once, naming the file, and the default font is used; if even that
// is missing the text draws nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Font;

class Text : public Graphic {
 public:
  enum class FontStyle { Normal, Bold };
  enum class HorizontalWrapMode { Wrap, Overflow };
  enum class VerticalWrapMode { Truncate, Overflow };

  std::string text;
  std::string font;  // path of a .ttf file; empty: the default font
  FontStyle fontStyle = FontStyle::Normal;
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1;
  bool supportRichText = true;
  // Best fit: the largest size in [min, max] at which the text fits its rectangle.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  // An outline round every glyph, outlineWidth canvas units wide (0: none), in outlineColor
  // (its opacity times the glyph's): the text reads over any background.
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;

  // The font drawn with, after fallbacks; null when no font could be loaded.
  Font* resolvedFont();
  // Layout for a rectangle (canvas units) at a canvas scale factor. Cached until an input changes.
  const TextLayout& Layout(const UIRect& rect, float pixelsPerUnit);
  // The size used by the last layout (differs from fontSize with best fit).
  float appliedFontSize() const { return appliedSize_; }

  void Populate(UIDrawContext& ctx, const UIRect& rect) override;

 private:
  struct Key {
    std::string text;
    const Font* font = nullptr;
    int fontSize = 0, minSize = 0, maxSize = 0;
    Vector2 extents{0, 0};
    float pixelsPerUnit = 0, lineSpacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false, truncate = false, rich = false, bestFit = false;
    bool operator==(const Key&) const = default;
  };
  TextSettings Settings(float size, const UIRect& rect, float pixelsPerUnit) const;

  std::shared_ptr<Font> font_;
  std::string fontKey_;
  bool fontResolved_ = false;
  Key key_;
  bool hasLayout_ = false;
  TextLayout layout_;
  float appliedSize_ = 0;
};

}  // namespace engine
