// assets/project.json: the fixed physics step, gravity, layer and tag names, the layer
// collision matrix, the UI reference resolution, the first scene and the attribution key.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct ProjectSettings {
  float fixedTimestep = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  Vector3 gravity{0, -9.81f, 0};
  std::vector<std::string> layers;                       // index = layer number
  std::vector<std::string> tags;
  std::vector<std::pair<int, int>> ignoredLayerPairs;    // layer pairs that never collide
  Vector2 referenceResolution{1080, 1920};
  std::string firstScene;
  // The attribution service's key, handed to it unchanged. Not kept in the repository: a
  // release sets it here or in SERPENT_ATTRIBUTION_KEY, which the app prefers.
  std::string attributionApiKey;

  // Throws DataError naming the file and the place.
  static ProjectSettings Load(const std::filesystem::path& assetsRoot);
  // Layers, tags, the collision matrix, gravity and time steps into the engine core, where
  // every new physics world picks them up.
  void ApplyToCore() const;
};

}  // namespace engine
