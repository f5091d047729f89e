/*
 * Keeps an image as RGBA8 bytes on the CPU and puts off decoding until something needs the pixels.
 * TryLoad records only the size and the path; the first pixel access goes through Decoded, which
 * has FinishLoading fill the buffer and clear the pending path. From then on the texture behaves
 * like one built with Resize. Code that reads or edits single pixels must go through Decoded,
 * since pixels_ is empty while a file is pending. SetPixel and ReadPixels leave raising the
 * version to the caller.
 */
#include "engine/render/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataError.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
// Clamps first, so values above 1 cannot wrap round in the byte, then rounds to nearest: 0.5 gives
// 127.5 and is stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Magenta and black checks of 4 pixels.
void PaintChecks(Texture2D& t) {
  // Cells are counted by whole division: pixel (5, 2) lies in cell (1, 0), an odd sum, so black;
  // (5, 6) lies in (1, 1), an even one, so magenta.
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) t.SetPixel(x, y, ((x / 4 + y / 4) % 2) ? Color(0, 0, 0, 1) : Color(1, 0, 1, 1));
}
}  // namespace

void Texture2D::Resize(int width, int height) {
  // A file still waiting would otherwise be decoded on the next access and replace the new blank
  // pixels.
  pendingFile_.clear();
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  MarkChanged();
}

Color Texture2D::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return Color::Clear();
  // Points outside take the nearest edge pixel, whatever wrapMode says. In an 8-wide texture (3,
  // 2) starts at byte (2 * 8 + 3) * 4 = 76.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &Decoded()[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  // Unlike in GetPixel, points outside are dropped, so a shape drawn over the edge does not smear
  // along it.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &Decoded()[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Texture2D::Fill(const Color& c) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
  MarkChanged();
}

void Texture2D::ReadPixels(const Vector4& rect, int destX, int destY) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) {
    Log::Error("Texture2D.ReadPixels: no runtime is running, nothing to read");
    return;
  }
  Texture2D source;
  rs->backend().ReadPixels(RenderTexture::active(), source);
  const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
  const int w = static_cast<int>(rect.z), h = static_cast<int>(rect.w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x0 + x, sy = y0 + y, dx = destX + x, dy = destY + y;
      // Both ends are clipped pixel by pixel, so a rectangle hanging over either edge copies only
      // the overlap and the other pixels here keep their values.
      if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
      if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
      const uint8_t* s = &source.Decoded()[(static_cast<size_t>(sy) * static_cast<size_t>(source.width_) + static_cast<size_t>(sx)) * 4];
      std::copy(s, s + 4, &Decoded()[(static_cast<size_t>(dy) * static_cast<size_t>(width_) + static_cast<size_t>(dx)) * 4]);
    }
}

std::shared_ptr<Texture2D> Texture2D::MissingTexture() {
  auto t = std::make_shared<Texture2D>(8, 8);
  PaintChecks(*t);
  t->filterMode = FilterMode::Point;
  t->SetName("MissingTexture");
  return t;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
  std::string error;
  if (auto t = TryLoad(path, error)) return t;
  Log::Error("Texture " + path + ": cannot load (" + error + "); using the missing-texture checks");
  auto t = MissingTexture();
  t->SetAssetPath(path);
  return t;
}

std::shared_ptr<Texture2D> Texture2D::TryLoad(const std::string& path, std::string& error) {
  int w = 0, h = 0, channels = 0;
  if (!stbi_info(path.c_str(), &w, &h, &channels)) {
    std::error_code ec;
    const char* why = std::filesystem::exists(path, ec) ? stbi_failure_reason() : "file not found";
    // stb_image names an unknown chunk by its type bytes, which can make the reason empty.
    error = why && *why ? why : "unknown reason";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) {
    error = "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels" +
            (w <= 0 || h <= 0 ? std::string(", no pixels at all") : ", more than " + std::to_string(kMaxSize) + " a side");
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>();
  t->width_ = w;
  t->height_ = h;
  // The file is opened again when the pixels are decoded, so it must still be at this path by
  // then.
  t->pendingFile_ = path;
  t->SetName(std::filesystem::path(path).stem().string());
  t->SetAssetPath(path);
  t->MarkChanged();
  return t;
}

std::string Texture2D::FinishLoading() {
  if (pendingFile_.empty()) return {};
  const std::string file = pendingFile_;
  // Cleared before decoding: PaintChecks below calls SetPixel, which calls Decoded, and a path
  // still set would start this method again without end.
  pendingFile_.clear();
  // Image files list the top row first; ours is bottom first.
  int w = 0, h = 0, channels = 0;
  stbi_set_flip_vertically_on_load_thread(1);
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  // Set back so that other stb loads on this thread, such as the window icon, keep their top row
  // first.
  stbi_set_flip_vertically_on_load_thread(0);
  std::string error;
  if (!data) {
    const char* why = stbi_failure_reason();
    error = why && *why ? why : "unknown reason";
  } else if (w != width_ || h != height_) {
    error = "the image changed size since it was opened";
  }
  if (!error.empty()) {
    if (data) stbi_image_free(data);
    // The size stays what the header said, so whatever already uses it keeps working.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    PaintChecks(*this);
    Log::Error("Texture " + file + ": cannot decode (" + error + "); using the missing-texture checks");
    MarkChanged();
    return "not an image this game can read (" + error + ")";
  }
  pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  MarkChanged();
  return {};
}

std::vector<uint8_t>& Texture2D::Decoded() const {
  // A const read may thus fill pixels_ and raise the version. The returned reason is dropped,
  // since FinishLoading has logged it.
  if (!pendingFile_.empty()) const_cast<Texture2D*>(this)->FinishLoading();
  return pixels_;
}

bool Texture2D::SavePNG(const std::string& path) const {
  if (width_ <= 0 || height_ <= 0) {
    Log::Error("Screenshot " + path + ": the image is empty");
    return false;
  }
  stbi_flip_vertically_on_write(1);
  int ok = stbi_write_png(path.c_str(), width_, height_, 4, Decoded().data(), width_ * 4);
  stbi_flip_vertically_on_write(0);
  if (!ok) Log::Error("PNG " + path + ": cannot write the file");
  return ok != 0;
}


namespace {
// Image files under assets/ load as textures; a file stb cannot read is refused with its reason.
std::shared_ptr<Asset> LoadTextureAsset(const std::filesystem::path& file, const std::string& assetPath) {
  std::string error;
  auto t = Texture2D::TryLoad(file.string(), error);
  if (!t) throw DataError(assetPath, "", "not an image this game can read (" + error + ")");
  t->SetAssetPath(assetPath);
  return t;
}
struct RegisterTextureLoaders {
  RegisterTextureLoaders() {
    // Constructing the static object below registers the loader, so no start-up code has to call
    // it.
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"}) AssetDatabase::RegisterExtension(ext, LoadTextureAsset);
  }
} registerTextureLoaders;
}  // namespace

}  // namespace engine
