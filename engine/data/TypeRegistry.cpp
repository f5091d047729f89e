/*
 * Keeps one table of registered types, reachable by data-file name and by C++ type, and answers
 * look-ups of fields, methods and components from it. Registration fills it through Add. Base
 * types are stored as names and looked up on use, so a derived type may register before its base.
 */
#include "engine/data/TypeRegistry.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
struct Store {
  std::map<std::string, std::unique_ptr<TypeInfo>> byName;
  std::map<std::type_index, TypeInfo*> byType;
};
Store& S() {
  // Registrars in other source files run during static initialisation, in no fixed order between
  // files. A local static is built on first use, so the store is ready for whichever comes first.
  static Store s;
  return s;
}
}  // namespace

// A type's own field hides a base field of the same name; bases are then searched depth first, in
// the order they were added. The result points into the fields vector and may dangle once that
// grows.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  for (auto& b : bases)
    if (const TypeInfo* base = TypeRegistry::Find(b))
      if (const FieldInfo* f = base->FindField(n)) return f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  for (auto& b : bases)
    if (const TypeInfo* base = TypeRegistry::Find(b))
      if (const MethodInfo* m = base->FindMethod(n)) return m;
  return nullptr;
}

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type) {
  auto& slot = S().byName[name];
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = name;
  slot->cppType = type;
  S().byType[type] = slot.get();
  return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = S().byName.find(name);
  return it == S().byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto it = S().byType.find(type);
  return it == S().byType.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [n, t] : S().byName) out.push_back(n);
  return out;
}

bool TypeRegistry::IsA(const TypeInfo& type, const std::string& name) {
  if (type.name == name) return true;
  for (auto& b : type.bases)
    if (const TypeInfo* base = Find(b))
      if (IsA(*base, name)) return true;
  return false;
}

const MethodInfo* TypeRegistry::FindMethodIn(const TypeInfo& type, const std::string& method) {
  return type.FindMethod(method);
}

Component* TypeRegistry::FindComponentOfType(SceneObject* obj, const std::string& typeName) {
  if (!obj) return nullptr;
  for (auto& c : obj->components()) {
    if (c->IsDestroyRequested()) continue;
    // typeid gives the object's dynamic type, so a derived component still matches a base typeName
    // through IsA; unregistered classes are passed over.
    const TypeInfo* t = Find(typeid(*c));
    if (t && IsA(*t, typeName)) return c.get();
  }
  return nullptr;
}

Component* TypeRegistry::FindLiveComponent(const std::string& typeName) {
  Runtime* r = Runtime::Current();
  if (!r) return nullptr;
  for (SceneObject* o : r->Objects())
    if (o->activeInHierarchy())
      if (Component* c = FindComponentOfType(o, typeName)) return c;
  return nullptr;
}

}  // namespace engine
