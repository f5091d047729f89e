// Layer and tag names of the project (assets/project.json). Layers are 0..31; a layer mask has
// bit n set for layer n.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static void SetNames(const std::vector<std::string>& names);  // index = layer
  static int NameToLayer(const std::string& name);               // -1 if unknown
  static std::string LayerToName(int layer);
  static int GetMask(const std::vector<std::string>& names);
  static void SetTags(const std::vector<std::string>& tags);
  static bool IsTag(const std::string& tag);

  // The project's collision matrix and gravity; each new physics world starts from them.
  static void SetIgnoreCollision(int a, int b, bool ignore);
  static bool IgnoresCollision(int a, int b);
  static void ResetCollisionMatrix();
  static void SetGravity(const Vector3& g);
  static Vector3 gravity();
};

}  // namespace engine
