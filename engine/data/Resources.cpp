/*
 * Turns a bare resource name into an asset by probing the resources folder, and loads the whole
 * folder in one sweep. Both go through the current AssetDatabase and give nothing without one.
 */
#include "engine/data/Resources.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"

namespace engine {

namespace fs = std::filesystem;

std::shared_ptr<Asset> Resources::Load(const std::string& name) {
  AssetDatabase* db = AssetDatabase::Current();
  if (!db) return nullptr;
  std::string norm;
  try {
    norm = AssetDatabase::NormalisePath(name);
  } catch (const DataError& e) {
    Log::Error("Resources: " + e.problem());
    return nullptr;
  }
  std::error_code ec;
  // The order decides when several files share a name: "Food" tries resources/Food.template.json,
  // then resources/Food.asset.json, then the bare path, which serves names that already carry
  // their extension.
  for (const char* suffix : {".template.json", ".asset.json", ""}) {
    std::string path = "resources/" + norm + suffix;
    if (fs::is_regular_file(db->root() / path, ec)) return db->Load(path);
  }
  return nullptr;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAll() {
  std::vector<std::shared_ptr<Asset>> out;
  AssetDatabase* db = AssetDatabase::Current();
  if (!db) return out;
  std::vector<std::string> paths;
  std::error_code ec;
  fs::path dir = db->root() / "resources";
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) paths.push_back(it->path().lexically_relative(db->root()).generic_string());
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(paths.begin(), paths.end());
  for (auto& p : paths)
    if (auto a = db->Load(p)) out.push_back(a);
  return out;
}

}  // namespace engine
