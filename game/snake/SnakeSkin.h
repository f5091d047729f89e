// A snake skin the shop sells or the game awards: a material each for the head, the body and
// the tail (colour scheme and pattern), the colour the snake blends to while thin, a picture
// template for the shop, and how it is got: for coins (`price`), or earned once a location has
// been completed (`unlockAfterLocation` > 0). Skins are data assets in the resource folder under
// "Skins/"; a skin's id, the name the settings store knows it by, is its file name there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {
class Material;
class ObjectTemplate;
}  // namespace engine

class SnakeSkin : public engine::Asset {
 public:
  enum class ESkinPart : int { Head = 0, Body = 1, Tail = 2 };

  std::string skinName;  // shown in the shop
  int order = 0;         // place in the shop's list
  float price = 0;       // coins; 0 with no unlock location: owned from the start
  int unlockAfterLocation = 0;  // > 0: earned (not sold) once location N (1-based) is won
  std::shared_ptr<engine::Material> headMaterial;
  std::shared_ptr<engine::Material> bodyMaterial;
  std::shared_ptr<engine::Material> tailMaterial;
  engine::Color thinColor{1, 0.8f, 0.25f, 1};
  std::shared_ptr<engine::ObjectTemplate> preview;

  // "Skins/<id>.asset.json" in the resource folder gives id.
  std::string id() const;
  bool isEarned() const { return unlockAfterLocation > 0; }
  bool isFree() const { return !isEarned() && price <= 0; }
  const std::shared_ptr<engine::Material>& MaterialFor(ESkinPart part) const;

  static constexpr const char* kFolder = "Skins/";
  // Every skin of the resource folder, by `order` (then id).
  static std::vector<std::shared_ptr<SnakeSkin>> All();
  // The skin with that id, or null.
  static std::shared_ptr<SnakeSkin> Find(const std::string& id);
};
