/*
 * Names, lists and finds skin assets by their file path. The list is sorted for display, while a
 * single skin is loaded by the same id that is cut from its file name, so a stored id leads back
 * to its asset.
 */
#include "game/snake/SnakeSkin.h"

#include <algorithm>
#include <filesystem>

#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"

std::string SnakeSkin::id() const {
  std::string name = std::filesystem::path(assetPath()).filename().string();
  const std::string suffix = ".asset.json";
  // The size test is strict, so a file called just ".asset.json" keeps its full name instead of
  // yielding an empty id.
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

const std::shared_ptr<engine::Material>& SnakeSkin::MaterialFor(ESkinPart part) const {
  switch (part) {
    case ESkinPart::Head: return headMaterial;
    case ESkinPart::Tail: return tailMaterial;
    // Body leaves the switch for the shared return below, which also serves a value outside the
    // enumerators.
    case ESkinPart::Body: break;
  }
  return bodyMaterial;
}

std::vector<std::shared_ptr<SnakeSkin>> SnakeSkin::All() {
  std::vector<std::shared_ptr<SnakeSkin>> skins;
  // The path must contain "/Skins/", so a skin asset stored elsewhere among the resources is left
  // out.
  for (auto& skin : engine::Resources::LoadAll<SnakeSkin>())
    if (skin->assetPath().find(std::string("/") + kFolder) != std::string::npos) skins.push_back(skin);
  // Equal orders fall back to the id, so the list does not depend on the order in which assets
  // were loaded.
  std::stable_sort(skins.begin(), skins.end(), [](const auto& a, const auto& b) {
    return a->order != b->order ? a->order < b->order : a->id() < b->id();
  });
  return skins;
}

std::shared_ptr<SnakeSkin> SnakeSkin::Find(const std::string& id) {
  // Ids are plain file names: anything that would reach outside the skins folder is no skin.
  if (id.empty() || id.find_first_of("/\\") != std::string::npos || id.find("..") != std::string::npos) return nullptr;
  return engine::Resources::Load<SnakeSkin>(std::string(kFolder) + id);
}

SERPENT_REGISTER(SnakeSkin) {
  engine::RegisterEnum<SnakeSkin::ESkinPart>({{"Head", 0}, {"Body", 1}, {"Tail", 2}});
  type.Field("skinName", &SnakeSkin::skinName);
  type.Field("order", &SnakeSkin::order);
  type.Field("price", &SnakeSkin::price);
  type.Field("unlockAfterLocation", &SnakeSkin::unlockAfterLocation);
  type.Field("headMaterial", &SnakeSkin::headMaterial);
  type.Field("bodyMaterial", &SnakeSkin::bodyMaterial);
  type.Field("tailMaterial", &SnakeSkin::tailMaterial);
  type.Field("thinColor", &SnakeSkin::thinColor);
  type.Field("preview", &SnakeSkin::preview);
}
