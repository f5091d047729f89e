// assets/project.json: the fixed physics step, gravity, layer and tag names, the layer
// collision matrix, the UI reference resolution and the first scene.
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

  // Throws DataError naming the file and the place.
  static ProjectSettings Load(const std::filesystem::path& assetsRoot);
  // Layers, tags, the collision matrix, gravity and time steps into the engine core, where
  // every new physics world picks them up.
  void ApplyToCore() const;
};

}  // namespace engine
