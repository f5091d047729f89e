/*
 * Turns data values into engine field values: enums, colours, rotations, curves, references and UI
 * event bindings. The simple readers convert at once and fail through the DataValue they were
 * given, so the error carries its place. ReadUIEvent checks component and method names against
 * TypeRegistry while loading, then either adds a binding that looks up a live component when
 * fired, or defers one through LoadContext until the target object can be resolved. Enum names
 * come from a table shared by the whole process, which must be filled before files that use them
 * are read.
 */
#include "engine/data/FieldCodec.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {
// The map is created on first use, so a registration that runs during static initialisation finds
// it ready whatever the order of the source files.
std::map<std::type_index, EnumRegistry::Table>& Enums() {
  static std::map<std::type_index, EnumRegistry::Table> m;
  return m;
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Registering a type again replaces its whole table; the two are not merged.
void EnumRegistry::Add(std::type_index type, Table names) { Enums()[type] = std::move(names); }

const EnumRegistry::Table* EnumRegistry::Find(std::type_index type) {
  auto it = Enums().find(type);
  return it == Enums().end() ? nullptr : &it->second;
}

namespace detail {

// A string must match a registered name exactly, including case. A number must equal a registered
// value, or may be any int when the type has no table; a string then always fails, as there are no
// names to match.
int ReadEnumValue(const DataValue& v, std::type_index type, const std::string& typeName) {
  const EnumRegistry::Table* table = EnumRegistry::Find(type);
  if (v.isString()) {
    std::string s = v.AsString();
    if (table)
      for (auto& [name, value] : *table)
        if (name == s) return value;
    std::string names;
    if (table)
      for (auto& [name, value] : *table) names += (names.empty() ? "" : ", ") + name;
    v.Fail("expected a " + typeName + " (" + (names.empty() ? "a number" : names) + "), got \"" + s + "\"");
  }
  if (v.isNumber()) {
    int n = v.AsInt();
    if (table) {
      for (auto& [name, value] : *table)
        if (value == n) return n;
      v.Fail("expected a " + typeName + " value, got " + std::to_string(n));
    }
    return n;
  }
  v.Expected("a " + typeName + " name");
}

float ReadFloat(const DataValue& v) { return v.AsFloat(); }

// out must have room for maxCount floats. When the array is shorter, the remaining elements are
// left untouched, so callers fill in their defaults first.
void ReadFloats(const DataValue& v, float* out, size_t minCount, size_t maxCount, const char* what) {
  if (!v.isArray() || v.size() < minCount || v.size() > maxCount) v.Expected(what);
  for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].AsFloat();
}

Color ReadColor(const DataValue& v) {
  if (v.isString()) {
    std::string s = v.AsString();
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) v.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + v.AsString() + "\"");
    // Alpha stays 1 when only six digits are given. "#FF8000" gives FF = 255, 80 = 8 * 16 + 0 =
    // 128 and 00 = 0, so the colour is (1, 0.502, 0, 1).
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
      int hi = HexDigit(s[i * 2]), lo = HexDigit(s[i * 2 + 1]);
      if (hi < 0 || lo < 0) v.Fail("expected hexadecimal digits in colour \"" + v.AsString() + "\"");
      ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  float ch[4] = {1, 1, 1, 1};
  ReadFloats(v, ch, 3, 4, "a colour: an array of 3 or 4 numbers, or \"#RRGGBB\"");
  return {ch[0], ch[1], ch[2], ch[3]};
}

Quaternion ReadRotation(const DataValue& v) {
  float q[4] = {0, 0, 0, 1};
  ReadFloats(v, q, 3, 4, "a rotation: Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  if (v.size() == 3) return math::Euler({q[0], q[1], q[2]});
  // The data puts w last, while this constructor takes it first.
  Quaternion r(q[3], q[0], q[1], q[2]);
  float len = glm::length(r);
  // Rejected before the division below, which would otherwise divide by a length near zero. Other
  // lengths are normalised: [0, 0, 0, 2] becomes [0, 0, 0, 1].
  if (len < 1e-6f) v.Fail("expected a non-zero quaternion");
  return r / len;
}

AnimationCurve ReadCurve(const DataValue& v) {
  // [[time, value], [time, value, inTangent, outTangent], ...]; a bare number is a constant.
  if (v.isNumber()) return AnimationCurve::Constant(0, 1, v.AsFloat());
  // Keys may stand directly in an array or under "keys" in an object; both take the same path from
  // here.
  DataValue keys = v.isObject() ? v.Required("keys") : v;
  if (!keys.isArray()) keys.Expected("an array of keys [time, value(, inTangent, outTangent)]");
  std::vector<Keyframe> out;
  for (size_t i = 0; i < keys.size(); ++i) {
    float k[4] = {0, 0, 0, 0};
    ReadFloats(keys[i], k, 2, 4, "a key [time, value(, inTangent, outTangent)]");
    out.push_back({k[0], k[1], k[2], k[3]});
  }
  return AnimationCurve(std::move(out));
}

std::string ReadReferencePath(const DataValue& v) {
  if (v.isNull()) return "";
  if (!v.isObject() || !v.Has("ref")) v.Expected("a reference {\"ref\": \"Path/To/Object\"} or null");
  return v["ref"].AsString();
}

void FailWrongTarget(const DataValue& v, const std::string& path, const std::string& expected) {
  v.Fail("expected a " + expected + " on '" + path + "', it has none");
}

void FailWrongAsset(const DataValue& v, const std::string& path, const std::string& expected,
                    const std::string& actual) {
  v.Fail("expected a " + expected + " asset, '" + path + "' is a " + actual);
}

void ReadUIEvent(const DataValue& v, UIEvent& out, LoadContext& ctx) {
  // [{"target": "Canvas/WinPanel", "component": "UIWinPanel", "method": "UpdatePanel", "args": [1]}]
  if (!v.isArray()) v.Expected("an array of bindings {target, component, method}");
  // The deferred callbacks below keep this address, so the event must stay where it is in memory
  // until they have run.
  UIEvent* slot = &out;
  for (size_t i = 0; i < v.size(); ++i) {
    DataValue b = v[i];
    if (!b.isObject()) b.Expected("a binding {target, component, method}");
    for (const std::string& k : b.Keys())
      if (k != "target" && k != "component" && k != "method" && k != "args")
        b[k].Fail("unknown binding key \"" + k + "\" (expected target, component, method, args)");
    std::string component = b.Required("component").AsString();
    std::string method = b.Required("method").AsString();
    DataValue args = b["args"];
    // Component, method and argument errors are raised while loading, at the key that caused them,
    // without waiting for the target object.
    const TypeInfo* type = TypeRegistry::Find(component);
    if (!type) b["component"].Fail("unknown component type \"" + component + "\"");
    const MethodInfo* m = TypeRegistry::FindMethodIn(*type, method);
    if (!m) b["method"].Fail("\"" + component + "\" has no bindable method \"" + method + "\"");
    if (m->arity == 0 && !args.isNull() && args.size() != 0) args.Fail("\"" + method + "\" takes no arguments");
    std::string target = b.Has("target") ? b["target"].AsString() : ".";
    if (!target.empty() && target[0] == '@') {
      // "@CoreController": the live instance of that type when the event fires, wherever it
      // lives (the persistent rig is in no file a scene can point into).
      if (target.substr(1) != component)
        b["target"].Fail("a live target names its component: \"@" + component + "\"");
      // The component is looked up at each firing, so the binding holds no pointer to an instance
      // that may be replaced. With none alive, the call is logged and skipped.
      slot->AddBinding({target + "." + method, [component, method, args]() {
                          Component* c = TypeRegistry::FindLiveComponent(component);
                          if (!c) {
                            Log::Warning("No live " + component + " for " + component + "." + method);
                            return;
                          }
                          const TypeInfo* actual = TypeRegistry::Find(typeid(*c));
                          const MethodInfo* m = TypeRegistry::FindMethodIn(actual ? *actual : *TypeRegistry::Find(component), method);
                          if (m) m->bind(c, args)();
                        }});
      continue;
    }
    // The component found may be of a type derived from the named one, so the method is looked up
    // again on its actual type, falling back to the named type if the actual one is not
    // registered.
    ctx.DeferReference(b, target, [slot, b, component, method, args, target](SceneObject* obj) {
      Component* c = TypeRegistry::FindComponentOfType(obj, component);
      if (!c) FailWrongTarget(b, target, component);
      const TypeInfo* actual = TypeRegistry::Find(typeid(*c));
      const MethodInfo* bound = TypeRegistry::FindMethodIn(actual ? *actual : *TypeRegistry::Find(component), method);
      slot->AddBinding({target + " " + component + "." + method, bound->bind(c, args)});
    });
  }
}

}  // namespace detail
}  // namespace engine
