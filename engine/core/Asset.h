// Base of data assets: meshes, materials, clips, templates and the game's configuration records.
// Assets loaded from files are shared (std::shared_ptr) and never edited at run time: code that
// needs to change one works on a copy (Clone).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
 public:
  // Path under assets/ it was loaded from; empty for assets made at run time.
  const std::string& assetPath() const { return assetPath_; }
  void SetAssetPath(std::string p) { assetPath_ = std::move(p); }
  // Work a loader put off until first use (an image's pixels), done now; the reason when it
  // fails, else empty. What checks every asset calls it.
  virtual std::string FinishLoading() { return {}; }

 private:
  std::string assetPath_;
};

}  // namespace engine
