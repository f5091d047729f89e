// The material set of a location (a data asset): what the level layout gives its start mesh,
// its wide and narrow track pieces, its connectors and its walls.
#pragma once

#include <memory>

#include "engine/core/Asset.h"
#include "engine/render/Material.h"

class LevelPrefabData : public engine::Asset {
 public:
  std::shared_ptr<engine::Material> bigSplineMat;    // start mesh and wide pieces
  std::shared_ptr<engine::Material> smallSplineMat;  // narrow pieces and small connectors
  std::shared_ptr<engine::Material> waterMat;        // carried with the set; the game does not read it
  std::shared_ptr<engine::Material> wallMat;         // wall renderers
};
