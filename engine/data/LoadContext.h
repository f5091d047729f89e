// What a field reader may ask of the loader while an object tree is being built from a file:
// load an asset by path, or resolve a reference to another object of the same file once the
// whole tree exists.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/data/DataValue.h"

namespace engine {

class Asset;
class SceneObject;

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The asset at `path` under assets/; throws DataError (at `where`) when it is missing or broken,
  // except that a damaged sound, picture or model gives null (logged): the field goes without it.
  virtual std::shared_ptr<Asset> LoadAsset(const DataValue& where, const std::string& path) = 0;
  // Called with the object at `path` (relative to the file's roots) after the tree is built.
  // `assign` throws DataError when the object does not fit (wrong component).
  virtual void DeferReference(const DataValue& where, const std::string& path,
                              std::function<void(SceneObject*)> assign) = 0;
  // The object whose component is being read (for bindings that default to it).
  virtual SceneObject* currentObject() const = 0;
};

}  // namespace engine
