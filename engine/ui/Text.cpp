/*
 * Turns a string into textured glyph quads for one UI graphic. Populate asks Layout for glyphs
 * placed in pixels; Layout takes the font from resolvedFont and the quads from TextGenerator, and
 * Populate converts them back to canvas units for the draw context. Font and layout are both
 * cached and checked against their inputs on each call, so the public fields can be changed
 * without marking anything dirty. Colours and outline are applied while drawing and do not cause a
 * new layout.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

Font* Text::resolvedFont() {
  const std::string& fallback = fontStyle == FontStyle::Bold ? Font::defaultBoldPath : Font::defaultPath;
  const std::string& want = font.empty() ? fallback : font;
  if (fontResolved_ && want == fontKey_) return font_.get();
  // The requested path is stored before loading, so a font that fails is tried and logged once
  // rather than on every draw. Changing the path triggers a new attempt.
  fontKey_ = want;
  fontResolved_ = true;
  std::string error;
  font_ = Font::Load(want, &error);
  if (font_) return font_.get();
  // When the request already was the fallback, loading it again would only repeat the failure.
  if (want != fallback) {
    Log::Error("Text: cannot load font \"" + want + "\" (" + error + "); using the default font", this);
    font_ = Font::Load(fallback, &error);
    if (font_) return font_.get();
  }
  Log::Error("Text: cannot load the default font \"" + fallback + "\" (" + error + "); the text is not drawn", this);
  return nullptr;
}

// Converts canvas units to pixels: size 14 at k = 2 becomes 28, and the extents double too.
// lineSpacing is a ratio, so it is not scaled.
TextSettings Text::Settings(float size, const UIRect& rect, float k) const {
  TextSettings s;
  s.pixelSize = size * k;
  s.extents = rect.size() * k;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  s.lineSpacing = lineSpacing;
  return s;
}

const TextLayout& Text::Layout(const UIRect& rect, float k) {
  Font* f = resolvedFont();
  // Holds every input of the layout; a new field that affects it must be added here or stale quads
  // are returned. Only the rectangle's size counts, so moving the text keeps the layout.
  Key key{text, f, fontSize, resizeTextMinSize, resizeTextMaxSize, rect.size(), k, lineSpacing, alignment,
          horizontalOverflow == HorizontalWrapMode::Wrap, verticalOverflow == VerticalWrapMode::Truncate,
          supportRichText, resizeTextForBestFit};
  if (hasLayout_ && key == key_) return layout_;
  key_ = key;
  hasLayout_ = true;
  layout_ = TextLayout{};
  appliedSize_ = static_cast<float>(fontSize);
  // The empty layout is cached as well, until the font, scale or another input changes.
  if (!f || k <= 0) return layout_;
  std::vector<RichChar> chars = RichText::Parse(text, supportRichText);
  if (!resizeTextForBestFit) {
    layout_ = TextGenerator::Generate(*f, chars, Settings(static_cast<float>(fontSize), rect, k));
    return layout_;
  }
  // Largest whole size that fits; the smallest one when none does.
  int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize)), hi = std::max(lo, resizeTextMaxSize);
  // Binary search over whole sizes, relying on larger text not fitting once a smaller size fails.
  // With limits 10 to 40 and 22 the largest that fits, it tries 25, 17, 21, 23, 22 and ends with
  // best = 22.
  int best = lo;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (TextGenerator::Generate(*f, chars, Settings(static_cast<float>(mid), rect, k)).fits) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  appliedSize_ = static_cast<float>(best);
  // The search kept only the size, and its last trial may have been one that did not fit, so the
  // chosen size is laid out again.
  layout_ = TextGenerator::Generate(*f, chars, Settings(appliedSize_, rect, k));
  return layout_;
}

void Text::Populate(UIDrawContext& ctx, const UIRect& rect) {
  Color base = drawColor();
  if (text.empty() || ctx.alpha() <= 0) return;
  float k = ctx.pixelsPerUnit();
  const TextLayout& layout = Layout(rect, k);
  // Layout has just run resolvedFont, so font_ is current here; reading it before that call could
  // give the previous font.
  Font* f = font_.get();
  if (!f || layout.quads.empty()) return;
  // Put the layout's pixel grid on the window's, so glyphs are not smeared over two pixels.
  Vector2 o = ctx.ToPixels(rect.min());
  // A corner at pixel 10.3 is moved by -0.3 pixels, which at k = 2 is -0.15 canvas units. k is
  // positive here because Layout produces no quads otherwise.
  Vector2 origin = rect.min() + (Vector2(std::round(o.x), std::round(o.y)) - o) / k;
  auto glyphs = [&](Vector2 shift, const Color* tint) {
    for (const GlyphQuad& q : layout.quads) {
      Color c = q.source.Resolve(base);
      // A fully transparent glyph is skipped in the outline passes too.
      if (c.a <= 0) continue;
      // The outline fades with its glyph: opacity 0.5 on a glyph of alpha 0.5 gives 0.25. A colour
      // tag affects the outline only through its alpha.
      if (tint) c = Color(tint->r, tint->g, tint->b, tint->a * c.a);
      Vector2 a = origin + shift + q.min / k, b = origin + shift + q.max / k;
      Vector2 pos[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
      Vector2 uv[4] = {{q.uvMin.x, q.uvMin.y}, {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}};
      ctx.AddQuad(f->page(q.page), pos, uv, c);
    }
  };
  if (outlineWidth > 0 && outlineColor.a > 0) {
    // The glyphs in the outline colour, shifted round a ring of eight, under the text.
    const float w = outlineWidth, d = outlineWidth * 0.7071f;
    for (Vector2 shift : {Vector2(w, 0), Vector2(-w, 0), Vector2(0, w), Vector2(0, -w), Vector2(d, d), Vector2(-d, d),
                          Vector2(d, -d), Vector2(-d, -d)})
      glyphs(shift, &outlineColor);
  }
  glyphs(Vector2(0), nullptr);
}

SERPENT_REGISTER(Text) {
  RegisterEnum<Text::FontStyle>({{"Normal", 0}, {"Bold", 1}});
  RegisterEnum<Text::HorizontalWrapMode>({{"Wrap", 0}, {"Overflow", 1}});
  RegisterEnum<Text::VerticalWrapMode>({{"Truncate", 0}, {"Overflow", 1}});
  // The row-by-row numbering matters beyond registration: TextGenerator takes the column from
  // value % 3 and the row from value / 3.
  RegisterEnum<TextAnchor>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                            {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                            {"LowerRight", 8}});
  type.Base("Graphic");
  type.Field("text", &Text::text);
  type.Field("font", &Text::font);
  type.Field("fontStyle", &Text::fontStyle);
  type.Field("fontSize", &Text::fontSize);
  type.Field("alignment", &Text::alignment);
  type.Field("horizontalOverflow", &Text::horizontalOverflow);
  type.Field("verticalOverflow", &Text::verticalOverflow);
  type.Field("lineSpacing", &Text::lineSpacing);
  type.Field("supportRichText", &Text::supportRichText);
  type.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
  type.Field("resizeTextMinSize", &Text::resizeTextMinSize);
  type.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
  type.Field("outlineColor", &Text::outlineColor);
  type.Field("outlineWidth", &Text::outlineWidth);
}

}  // namespace engine
