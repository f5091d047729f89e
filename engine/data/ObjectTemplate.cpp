/*
 * A string "name" in the root wins; otherwise name() is used.
 */
#include "engine/data/ObjectTemplate.h"

namespace engine {

std::string ObjectTemplate::rootName() const {
  if (root_.Has("name") && root_["name"].isString()) return root_["name"].AsString();
  return name();
}

}  // namespace engine
