// An object template (*.template.json): a tree of scene objects with their components and
// fields, validated when it is loaded, instantiated as often as the game likes. The file is
// never changed at run time; every instance is built afresh from it. A scene file
// (*.scene.json, a list of root nodes under "objects") is held the same way.
#pragma once

#include "engine/core/Asset.h"
#include "engine/data/DataValue.h"

namespace engine {

class ObjectTemplate : public Asset {
 public:
  ObjectTemplate() = default;
  ObjectTemplate(DataValue root, std::string path, bool isScene = false) : root_(std::move(root)), isScene_(isScene) {
    SetAssetPath(std::move(path));
  }
  bool isScene() const { return isScene_; }
  const DataValue& root() const { return root_; }
  // The name the root object gets.
  std::string rootName() const;

 private:
  DataValue root_;
  bool isScene_ = false;
};

}  // namespace engine
