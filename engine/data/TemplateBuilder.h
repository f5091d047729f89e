// Builds scene objects from the object nodes of a template or scene file. References inside the
// file are resolved once the whole tree stands; a nested template resolves its own references
// in its own tree. Nothing runs while building: the caller activates the finished tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/data/DataValue.h"
#include "engine/data/LoadContext.h"

namespace engine {

class AssetDatabase;
class Object;
class SceneObject;
class Transform;

class TemplateBuilder : public LoadContext {
 public:
  // singleRoot: the file is one tree (a template), references are relative to its root.
  TemplateBuilder(AssetDatabase& db, bool singleRoot);
  // The first object built is the scope root even when it hangs under a parent.
  void SetFirstIsRoot() { firstIsRoot_ = true; }

  // Builds one node (plain or template instance) under parent. Throws DataError; the objects
  // built so far are the caller's to destroy (see roots()). Objects nest at most kMaxDepth
  // deep, templates included: building is recursive, and a deeper file would exhaust the stack.
  static constexpr int kMaxDepth = 128;
  SceneObject* BuildNode(const DataValue& node, Transform* parent);
  // Resolves every deferred reference against this builder's roots.
  void ResolveReferences();
  const std::vector<SceneObject*>& roots() const { return roots_; }
  void DestroyBuilt();

  std::shared_ptr<Asset> LoadAsset(const DataValue& where, const std::string& path) override;
  void DeferReference(const DataValue& where, const std::string& path, std::function<void(SceneObject*)> assign) override;
  SceneObject* currentObject() const override { return current_; }

 private:
  SceneObject* BuildPlain(const DataValue& node, Transform* parent);
  SceneObject* BuildInstance(const DataValue& node, Transform* parent);
  void ReadCommon(const DataValue& node, SceneObject* obj, bool isInstance);
  void ReadComponent(const DataValue& c, SceneObject* obj);
  void ReadFields(const DataValue& fields, Object* target, const std::string& typeName, bool skipReserved);
  SceneObject* Resolve(const std::string& path) const;

  struct Deferred {
    DataValue where;
    std::string path;
    std::function<void(SceneObject*)> assign;
  };
  AssetDatabase& db_;
  bool singleRoot_;
  std::vector<SceneObject*> roots_;
  std::vector<Deferred> deferred_;
  SceneObject* current_ = nullptr;
  bool firstIsRoot_ = false;  // a nested template: its root is the scope root wherever it hangs
  int depth_ = 0;             // objects above the one being built, across nested templates
};

}  // namespace engine
