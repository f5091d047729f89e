// A tinted copy of a material: CreateInstance (LevelPrefab) copies `material`, sets the colour
// property `colorPropName` of the copy to `color` and keeps the copy in `changedInstance`.
// `lerpToMaterial` and `lerpValue` are carried with the record and not read.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Material.h"

class MaterialColor {
 public:
  std::shared_ptr<engine::Material> changedInstance;
  std::shared_ptr<engine::Material> material;
  std::shared_ptr<engine::Material> lerpToMaterial;
  float lerpValue = 0;
  engine::Color color;
  std::string colorPropName = "_Color";
};
