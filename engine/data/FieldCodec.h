// How each kind of field is read from data. Supported: bool, int, float, double, string,
// vectors, quaternions (Euler degrees [x, y, z] or [x, y, z, w]), colours ([r, g, b(, a)] or
// "#RRGGBB(AA)"), registered enums (by name or number), lists, references to objects of the same
// file ({"ref": "Path/To/Object"}), assets and templates (their path under assets/), animation
// curves and UI events (bindings {target, component, method, args}; a target "@Type" is the live
// instance of that type when the event fires). Each read throws a DataError naming the place and what was expected.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/UIEvent.h"
#include "engine/data/DataValue.h"
#include "engine/data/LoadContext.h"
#include "engine/math/Math.h"

namespace engine {

// Enum names for data files, registered once per enum type.
class EnumRegistry {
 public:
  using Table = std::vector<std::pair<std::string, int>>;
  static void Add(std::type_index type, Table names);
  static const Table* Find(std::type_index type);
};

template <class E>
void RegisterEnum(EnumRegistry::Table names) {
  EnumRegistry::Add(typeid(E), std::move(names));
}

namespace detail {
int ReadEnumValue(const DataValue& v, std::type_index type, const std::string& typeName);
float ReadFloat(const DataValue& v);
void ReadFloats(const DataValue& v, float* out, size_t minCount, size_t maxCount, const char* what);
Color ReadColor(const DataValue& v);
Quaternion ReadRotation(const DataValue& v);
AnimationCurve ReadCurve(const DataValue& v);
void ReadUIEvent(const DataValue& v, UIEvent& out, LoadContext& ctx);
std::string ReadReferencePath(const DataValue& v);  // "" when null
[[noreturn]] void FailWrongTarget(const DataValue& v, const std::string& path, const std::string& expected);
[[noreturn]] void FailWrongAsset(const DataValue& v, const std::string& path, const std::string& expected,
                                 const std::string& actual);
}  // namespace detail

template <class T, class Enable = void>
struct FieldCodec;  // no reader for this type: add one, or read it through a Property

template <>
struct FieldCodec<bool> {
  static void Read(const DataValue& v, bool& out, LoadContext&) { out = v.AsBool(); }
};
template <>
struct FieldCodec<int> {
  static void Read(const DataValue& v, int& out, LoadContext&) { out = v.AsInt(); }
};
template <>
struct FieldCodec<float> {
  static void Read(const DataValue& v, float& out, LoadContext&) { out = detail::ReadFloat(v); }
};
template <>
struct FieldCodec<double> {
  static void Read(const DataValue& v, double& out, LoadContext&) { out = v.AsNumber(); }
};
template <>
struct FieldCodec<std::string> {
  static void Read(const DataValue& v, std::string& out, LoadContext&) { out = v.AsString(); }
};
template <>
struct FieldCodec<Vector2> {
  static void Read(const DataValue& v, Vector2& out, LoadContext&) { detail::ReadFloats(v, &out.x, 2, 2, "an array of 2 numbers"); }
};
template <>
struct FieldCodec<Vector3> {
  static void Read(const DataValue& v, Vector3& out, LoadContext&) { detail::ReadFloats(v, &out.x, 3, 3, "an array of 3 numbers"); }
};
template <>
struct FieldCodec<Vector4> {
  static void Read(const DataValue& v, Vector4& out, LoadContext&) { detail::ReadFloats(v, &out.x, 4, 4, "an array of 4 numbers"); }
};
template <>
struct FieldCodec<Quaternion> {
  static void Read(const DataValue& v, Quaternion& out, LoadContext&) { out = detail::ReadRotation(v); }
};
template <>
struct FieldCodec<Color> {
  static void Read(const DataValue& v, Color& out, LoadContext&) { out = detail::ReadColor(v); }
};
template <>
struct FieldCodec<AnimationCurve> {
  static void Read(const DataValue& v, AnimationCurve& out, LoadContext&) { out = detail::ReadCurve(v); }
};
template <>
struct FieldCodec<UIEvent> {
  static void Read(const DataValue& v, UIEvent& out, LoadContext& ctx) { detail::ReadUIEvent(v, out, ctx); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const DataValue& v, E& out, LoadContext&) {
    out = static_cast<E>(detail::ReadEnumValue(v, typeid(E), ShortTypeName(typeid(E))));
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const DataValue& v, std::vector<T>& out, LoadContext& ctx) {
    if (!v.isArray()) v.Expected("an array");
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldCodec<T>::Read(v[i], out[i], ctx);
  }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const DataValue& v, Ref<T>& out, LoadContext& ctx) {
    out = nullptr;
    std::string path = detail::ReadReferencePath(v);
    if (path.empty() && v.isNull()) return;
    Ref<T>* slot = &out;
    ctx.DeferReference(v, path, [slot, v, path](SceneObject* target) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        *slot = target;
      } else {
        T* c = target->GetComponent<T>();
        if (!c) detail::FailWrongTarget(v, path, ShortTypeName(typeid(T)));
        *slot = c;
      }
    });
  }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Read(const DataValue& v, std::shared_ptr<T>& out, LoadContext& ctx) {
    out.reset();
    if (v.isNull()) return;
    std::string path = v.AsString();
    if (path.empty()) return;
    std::shared_ptr<Asset> a = ctx.LoadAsset(v, path);
    if (!a) return;  // a damaged file, already reported: the field goes without it
    out = std::dynamic_pointer_cast<T>(a);
    if (!out) detail::FailWrongAsset(v, path, ShortTypeName(typeid(T)), a->TypeName());
  }
};

}  // namespace engine
