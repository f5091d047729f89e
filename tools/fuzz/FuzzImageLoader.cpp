// Fuzz target for the image loader (PNG, JPEG, TGA, BMP): an image or a clean error, an image
// has as many pixels as it says, and none is larger than the loader allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Texture2D.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzzing::WriteScratchFile("f.png", data, size).string();
  std::string error;
  auto texture = engine::Texture2D::TryLoad(file, error);
  if (texture) {
    if (texture->width() <= 0 || texture->height() <= 0) std::abort();
    if (texture->width() > engine::Texture2D::kMaxSize || texture->height() > engine::Texture2D::kMaxSize) std::abort();
    if (texture->pixels().size() != static_cast<size_t>(texture->width()) * texture->height() * 4) std::abort();
  } else if (error.empty()) {
    std::abort();  // a failure always says why
  }
  return 0;
}
