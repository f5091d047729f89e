/*
 * Turns parsed object nodes into scene objects in two phases: building, then linking references.
 * BuildNode sends a node to BuildPlain or, if it has a "template" key, to BuildInstance, which
 * runs a second builder over the template and then lays the node's own values, overrides and
 * children on top. Both recurse into children through BuildNode. Fields are read with the builder
 * as their load context, so object references met on the way queue up in deferred_, and
 * ResolveReferences must follow once the whole tree is built. Bad data throws, and roots_ then
 * tells the caller what to destroy.
 */
#include "engine/data/TemplateBuilder.h"

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {
// A node with "template" is checked against the second list, so it cannot carry "components": a
// template's components are changed through "overrides" instead.
const char* const kNodeKeys[] = {"name", "tag", "layer", "active", "static", "transform", "components", "children"};
const char* const kInstanceKeys[] = {"template", "name", "tag", "layer", "active", "static", "transform", "overrides", "children"};

template <size_t N>
void CheckKeys(const DataValue& node, const char* const (&allowed)[N], const char* what) {
  for (const std::string& k : node.Keys()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) {
      std::string list;
      for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      node[k].Fail(std::string("unknown key \"") + k + "\" in " + what + " (expected " + list + ")");
    }
  }
}
}  // namespace

TemplateBuilder::TemplateBuilder(AssetDatabase& db, bool singleRoot) : db_(db), singleRoot_(singleRoot) {}

std::shared_ptr<Asset> TemplateBuilder::LoadAsset(const DataValue& where, const std::string& path) {
  return db_.LoadReferenced(where, path);
}

void TemplateBuilder::DeferReference(const DataValue& where, const std::string& path,
                                     std::function<void(SceneObject*)> assign) {
  deferred_.push_back({where, path, std::move(assign)});
}

// With a single root, paths start below it, and "." or an empty path means the root itself.
// Otherwise the first segment picks a root by name: "A/B/C" looks for root "A", then finds "B/C"
// under it. Several roots may share a name, so a miss under one moves on to the next. Null means
// nothing matched.
SceneObject* TemplateBuilder::Resolve(const std::string& path) const {
  if (roots_.empty()) return nullptr;
  if (singleRoot_) {
    if (path == "." || path.empty()) return roots_[0];
    Transform* t = roots_[0]->transform().Find(path);
    return t ? t->gameObject() : nullptr;
  }
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (SceneObject* r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

void TemplateBuilder::ResolveReferences() {
  // The queue is moved out first, so an assign callback that defers another reference cannot
  // disturb this loop; such an entry waits for the next call.
  auto list = std::move(deferred_);
  deferred_.clear();
  for (auto& d : list) {
    SceneObject* target = Resolve(d.path);
    if (!target) d.where.Fail("reference to '" + d.path + "': no such object in this file");
    d.assign(target);
  }
}

void TemplateBuilder::DestroyBuilt() {
  Runtime* r = Runtime::Current();
  for (SceneObject* o : roots_)
    if (r) r->DestroyImmediate(o);
  roots_.clear();
}

SceneObject* TemplateBuilder::BuildNode(const DataValue& node, Transform* parent) {
  if (!node.isObject()) node.Expected("an object node");
  // Checked before the count goes up: with depth_ at 127 the 128th level is still built, and its
  // children fail.
  if (depth_ >= kMaxDepth) node.Fail("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
  // The destructor lowers the count on a throw as well as on return, so siblings start from the
  // same depth.
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(depth_);
  SceneObject* obj = node.Has("template") ? BuildInstance(node, parent) : BuildPlain(node, parent);
  return obj;
}

// Applies only the keys the node has, so on an instance a missing key leaves the template's value
// alone.
void TemplateBuilder::ReadCommon(const DataValue& node, SceneObject* obj, bool isInstance) {
  if (node.Has("name")) obj->SetName(node["name"].AsString());
  if (node.Has("tag")) obj->SetTag(node["tag"].AsString());
  if (node.Has("layer")) {
    DataValue l = node["layer"];
    int layer = -1;
    if (l.isString()) {
      layer = Layers::NameToLayer(l.AsString());
      if (layer < 0) l.Fail("unknown layer \"" + l.AsString() + "\"");
    } else {
      layer = l.AsInt();
      if (layer < 0 || layer >= Layers::kCount) l.Fail("expected a layer 0..31, got " + l.Dump());
    }
    obj->SetLayer(layer);
  }
  if (node.Has("static")) obj->SetStatic(node["static"].AsBool());
  if (node.Has("transform")) {
    DataValue t = node["transform"];
    if (!t.isObject()) t.Expected("an object {position, rotation, scale}");
    for (const std::string& k : t.Keys())
      if (k != "position" && k != "rotation" && k != "scale")
        t[k].Fail("unknown key \"" + k + "\" in transform (expected position, rotation, scale)");
    Transform& tr = obj->transform();
    LoadContext& ctx = *this;
    if (t.Has("position")) {
      Vector3 p;
      FieldCodec<Vector3>::Read(t["position"], p, ctx);
      tr.SetLocalPosition(p);
    }
    if (t.Has("rotation")) {
      Quaternion q;
      FieldCodec<Quaternion>::Read(t["rotation"], q, ctx);
      tr.SetLocalRotation(q);
    }
    if (t.Has("scale")) {
      DataValue s = t["scale"];
      Vector3 v(1);
      if (s.isNumber())
        v = Vector3(s.AsFloat());
      else
        FieldCodec<Vector3>::Read(s, v, ctx);
      tr.SetLocalScale(v);
    }
  }
  (void)isInstance;
}

SceneObject* TemplateBuilder::BuildPlain(const DataValue& node, Transform* parent) {
  CheckKeys(node, kNodeKeys, "an object node");
  std::string name = node.Has("name") ? node["name"].AsString() : "GameObject";
  SceneObject* obj = CreateObject(name);
  if (parent) obj->transform().SetParent(parent, false);
  // Recorded before any further reading, so that if a bad value throws below, the half-built tree
  // can still be reached through roots_. The second condition covers a nested template, whose
  // first object is its root although it hangs under a parent.
  if (!parent || (firstIsRoot_ && roots_.empty())) roots_.push_back(obj);
  ReadCommon(node, obj, false);
  // Built inactive-first so nothing can run; the flag is applied as read.
  if (node.Has("active")) obj->SetActive(node["active"].AsBool());
  if (node.Has("components")) {
    DataValue comps = node["components"];
    if (!comps.isArray()) comps.Expected("an array of components");
    for (size_t i = 0; i < comps.size(); ++i) ReadComponent(comps[i], obj);
  }
  if (node.Has("children")) {
    DataValue kids = node["children"];
    if (!kids.isArray()) kids.Expected("an array of object nodes");
    for (size_t i = 0; i < kids.size(); ++i) BuildNode(kids[i], &obj->transform());
  }
  return obj;
}

void TemplateBuilder::ReadFields(const DataValue& fields, Object* target, const std::string& typeName,
                                 bool skipReserved) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
  for (const std::string& k : fields.Keys()) {
    // A component keeps "type" and "enabled" beside its fields in the same object, and
    // ReadComponent has handled them already. Overrides keep their fields in an object of their
    // own, so nothing is skipped there.
    if (skipReserved && (k == "type" || k == "enabled")) continue;
    const FieldInfo* f = type ? type->FindField(k) : nullptr;
    if (!f) fields[k].Fail("\"" + typeName + "\" has no field \"" + k + "\"");
    // Restored after the read in case it moves current_, so the next field still sees the object
    // it belongs to.
    SceneObject* previous = current_;
    f->read(target, fields[k], *this);
    current_ = previous;
  }
}

void TemplateBuilder::ReadComponent(const DataValue& c, SceneObject* obj) {
  if (!c.isObject()) c.Expected("a component {\"type\": ...}");
  std::string typeName = c.Required("type").AsString();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type) c["type"].Fail("unknown component type \"" + typeName + "\"");
  // Asset types and abstract components are registered without this factory.
  if (!type->makeComponent) c["type"].Fail("\"" + typeName + "\" is not a component type");
  Component* comp = obj->AttachComponent(type->makeComponent());
  if (c.Has("enabled")) comp->enabled_ = c["enabled"].AsBool();
  current_ = obj;
  ReadFields(c, comp, typeName, true);
}

SceneObject* TemplateBuilder::BuildInstance(const DataValue& node, Transform* parent) {
  CheckKeys(node, kInstanceKeys, "a template instance");
  std::string path = node["template"].AsString();
  std::shared_ptr<ObjectTemplate> tpl = std::dynamic_pointer_cast<ObjectTemplate>(LoadAsset(node["template"], path));
  if (!tpl) node["template"].Fail("'" + path + "' is not an object template");
  // The template's own tree, with its own reference scope.
  TemplateBuilder inner(db_, true);
  inner.firstIsRoot_ = true;
  // Example: a node at level 5 has depth_ 5 here; inner starts at 4, and its BuildNode raises that
  // back to 5.
  inner.depth_ = depth_ - 1;  // its root takes this node's level
  SceneObject* obj = nullptr;
  try {
    obj = inner.BuildNode(tpl->root(), parent);
    // Resolved before overrides and extra children are applied, so the template's references see
    // only its own tree.
    inner.ResolveReferences();
  } catch (...) {
    if (!parent) inner.DestroyBuilt();  // under a parent, the caller's clean-up takes it
    throw;
  }
  if (!parent) roots_.push_back(obj);
  ReadCommon(node, obj, true);
  if (node.Has("active")) obj->SetActive(node["active"].AsBool());
  if (node.Has("overrides")) {
    DataValue ovs = node["overrides"];
    if (!ovs.isArray()) ovs.Expected("an array of overrides {path, component, fields}");
    // Overrides run in file order, so the last one to set a field wins. They come before the
    // node's children, so their paths find only objects of the template's tree.
    for (size_t i = 0; i < ovs.size(); ++i) {
      DataValue ov = ovs[i];
      if (!ov.isObject()) ov.Expected("an override {path, component, fields}");
      for (const std::string& k : ov.Keys())
        if (k != "path" && k != "component" && k != "fields" && k != "active")
          ov[k].Fail("unknown key \"" + k + "\" in an override (expected path, component, fields, active)");
      std::string p = ov.Has("path") ? ov["path"].AsString() : ".";
      SceneObject* target = obj;
      if (p != "." && !p.empty()) {
        Transform* t = obj->transform().Find(p);
        if (!t) ov["path"].Fail("no object '" + p + "' in template '" + path + "'");
        target = t->gameObject();
      }
      if (ov.Has("active")) target->SetActive(ov["active"].AsBool());
      if (ov.Has("component")) {
        std::string cname = ov["component"].AsString();
        Component* comp = TypeRegistry::FindComponentOfType(target, cname);
        if (!comp) ov["component"].Fail("'" + p + "' in template '" + path + "' has no \"" + cname + "\"");
        DataValue fields = ov["fields"];
        if (!fields.isNull() && !fields.isObject()) fields.Expected("an object of field values");
        current_ = target;
        // The override may name a base type while the component found is a derived one. Looking
        // fields up under the actual type lets the override set the derived type's fields too, and
        // inherited fields are still found through the bases. References read here are deferred to
        // this builder, so they resolve in the outer file, not in the template.
        const TypeInfo* actual = TypeRegistry::Find(typeid(*comp));
        ReadFields(fields, comp, actual ? actual->name : cname, false);
      }
    }
  }
  if (node.Has("children")) {
    DataValue kids = node["children"];
    if (!kids.isArray()) kids.Expected("an array of object nodes");
    for (size_t i = 0; i < kids.size(); ++i) BuildNode(kids[i], &obj->transform());
  }
  return obj;
}

}  // namespace engine
