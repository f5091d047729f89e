// The resource folder, assets/resources/: templates and data assets the game loads by name
// ("CoreRig", "Food"). A name that would leave the folder ("..", an absolute path) is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class Resources {
 public:
  // The template or asset called `name` (resources/<name>.template.json or .asset.json), or
  // null when there is none. A broken file logs its error and gives null.
  static std::shared_ptr<Asset> Load(const std::string& name);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& name) {
    return std::dynamic_pointer_cast<T>(Load(name));
  }
  // Every asset in the folder (and below it), in path order.
  static std::vector<std::shared_ptr<Asset>> LoadAll();
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll() {
    std::vector<std::shared_ptr<T>> out;
    for (auto& a : LoadAll())
      if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(t);
    return out;
  }
};

}  // namespace engine
