/*
 * Loads TrueType files and turns glyphs into quads on atlas pages the first time they are asked
 * for. Load keeps one shared font per path string under a lock. GetGlyph answers from a per-font
 * cache, and on a miss rasterises through stb_truetype, has Place find room on the newest page,
 * copies the coverage in and stores the result. Metrics, kerning and glyphs use the same em-based
 * scale, so they agree at equal pixel sizes. The font info points into the file's bytes, so both
 * live together in Impl.
 */
#include "engine/ui/Font.h"

// The only translation unit with stb_truetype's code; static so no other module's copy can clash.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

std::string Font::defaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::string Font::defaultBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {
constexpr int kPageSize = 1024;
// The empty texels keep bilinear sampling at a glyph's edge from picking up its neighbour.
constexpr int kPadding = 1;
}  // namespace

struct Font::Impl {
  // The whole font file. stbtt_fontinfo keeps a pointer into this buffer, so it must not be
  // resized or freed while info is in use.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  // Only appended to, so a page index stored in a cached Glyph stays valid.
  std::vector<std::unique_ptr<Texture2D>> pages;
  // Shelf packing on the newest page.
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  // Keyed by code point and raster size, see GetGlyph. Glyphs with nothing to draw are stored too.
  std::unordered_map<uint64_t, Glyph> glyphs;

  float Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }

  Texture2D& NewPage() {
    auto tex = std::make_unique<Texture2D>(kPageSize, kPageSize);
    // White everywhere, coverage in alpha, so vertex colours tint it directly.
    auto& px = tex->pixels();
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    tex->filterMode = FilterMode::Bilinear;
    tex->wrapMode = WrapMode::Clamp;
    pages.push_back(std::move(tex));
    // Packing restarts at the corner of the new page; space left on older pages is not used again.
    shelfX = shelfY = shelfHeight = 0;
    return *pages.back();
  }

  // Finds room for w x h pixels; returns the page index and corner.
  int Place(int w, int h, int& x, int& y) {
    if (pages.empty()) NewPage();
    // A full shelf is closed before the page height is tested, because the new shelf's y decides
    // whether the glyph fits. With shelfX 1000 and w 30, 1000 + 30 + 1 is over 1024, so the glyph
    // starts a new shelf.
    if (shelfX + w + kPadding > kPageSize) {
      shelfY += shelfHeight + kPadding;
      shelfX = 0;
      shelfHeight = 0;
    }
    if (shelfY + h + kPadding > kPageSize) NewPage();
    x = shelfX + kPadding;
    y = shelfY + kPadding;
    shelfX += w + kPadding;
    shelfHeight = std::max(shelfHeight, h + kPadding);
    return static_cast<int>(pages.size()) - 1;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<Font>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(path); it != cache.end()) return it->second;

  // Failures are not cached, so a later call with the same path reads the file again.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::shared_ptr<Font>();
  };
  if (path.empty()) return fail("no font file given");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("file not found");
  auto font = std::make_shared<Font>();
  font->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto& data = font->impl_->data;
  // The header of a TrueType file takes 12 bytes, and stb_truetype does no bounds checks of its
  // own when it reads them.
  if (data.size() < 12) return fail("not a TrueType font");
  int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data.data(), offset)) return fail("not a TrueType font");
  font->path_ = path;
  font->SetName(path);
  font->SetAssetPath(path);
  // Stored only once fully set up, so the cache holds no half-loaded font.
  cache[path] = font;
  return font;
}

Font::Metrics Font::GetMetrics(float pixelSize) const {
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
  float s = impl_->Scale(pixelSize);
  return {a * s, d * s, g * s};
}

bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

float Font::GetKerning(char32_t left, char32_t right, float pixelSize) const {
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right)) *
         impl_->Scale(pixelSize);
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
  // The clamp also keeps the size within the key's low 16 bits: code point 0x41 at size 32 gives
  // 0x410020.
  pixelSize = std::clamp(pixelSize, 1, kMaxRasterSize);
  uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(pixelSize);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;

  Glyph g;
  const stbtt_fontinfo& info = impl_->info;
  float scale = impl_->Scale(static_cast<float>(pixelSize));
  int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));  // 0: the font's missing-glyph box
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info, glyph, &advance, &lsb);
  g.advance = advance * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // A blank glyph such as a space skips the atlas and keeps page -1, but its advance is still
  // valid.
  if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&info, glyph)) {
    std::vector<unsigned char> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
    stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, w, scale, scale, glyph);
    int px = 0, py = 0;
    g.page = impl_->Place(w, h, px, py);
    Texture2D& tex = *impl_->pages[static_cast<size_t>(g.page)];
    auto& pixels = tex.pixels();
    // The bitmap runs top down; texture rows run bottom up.
    for (int r = 0; r < h; ++r) {
      int ty = py + (h - 1 - r);
      for (int c = 0; c < w; ++c)
        pixels[(static_cast<size_t>(ty) * kPageSize + static_cast<size_t>(px + c)) * 4 + 3] =
            bitmap[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)];
    }
    // Tells the renderer that the page must be uploaded again.
    tex.MarkChanged();
    g.uvMin = Vector2(px, py) / static_cast<float>(kPageSize);
    g.uvMax = Vector2(px + w, py + h) / static_cast<float>(kPageSize);
    // stb_truetype's box has y down, so the sign flips and the two y values swap roles. A box from
    // (1, -20) to (15, 4) becomes boxMin (1, -4) and boxMax (15, 20).
    g.boxMin = Vector2(static_cast<float>(x0), static_cast<float>(-y1));
    g.boxMax = Vector2(static_cast<float>(x1), static_cast<float>(-y0));
  }
  // References to unordered_map elements survive rehashing, so the returned glyph stays valid as
  // more are added.
  return impl_->glyphs.emplace(key, g).first->second;
}

int Font::pageCount() const { return static_cast<int>(impl_->pages.size()); }

const Texture2D* Font::page(int index) const {
  if (index < 0 || index >= pageCount()) return nullptr;
  return impl_->pages[static_cast<size_t>(index)].get();
}

}  // namespace engine
