// The registry of component and asset types that data files may name. Each type registers
// once, in its own source file, with its fields and its bindable methods:
//
//   SERPENT_REGISTER(CoreController) {
//     type.Field("configs", &CoreController::configs);
//     type.Method("StartGame", &CoreController::StartGame);
//   }
//
// Loading checks type names, field names and value kinds; errors name the file and the place.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace engine {

class Component;
class Asset;
class Object;
class SceneObject;

struct FieldInfo {
  std::string name;
  std::function<void(Object*, const DataValue&, LoadContext&)> read;
};

struct MethodInfo {
  std::string name;
  int arity = 0;
  // Makes the callback for a binding: static arguments come from `args` (an array, may be null).
  std::function<std::function<void()>(Object*, const DataValue& args)> bind;
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> makeComponent;
  std::function<std::shared_ptr<Asset>()> makeAsset;
  std::vector<std::string> bases;  // registered base type names, resolved on look-up
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(const std::string& n) const;
  const MethodInfo* FindMethod(const std::string& n) const;
};

class TypeRegistry {
 public:
  static TypeInfo& Add(const std::string& name, std::type_index type);
  static const TypeInfo* Find(const std::string& name);
  static const TypeInfo* Find(std::type_index type);
  static std::vector<std::string> Names();
  // True when `type` is `name` or derives from it (through registered bases).
  static bool IsA(const TypeInfo& type, const std::string& name);
  static const MethodInfo* FindMethodIn(const TypeInfo& type, const std::string& method);
  // The first component on obj whose registered type is (or derives from) typeName.
  static Component* FindComponentOfType(SceneObject* obj, const std::string& typeName);
  // The first live, active component of that registered type in the running game.
  static Component* FindLiveComponent(const std::string& typeName);
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class Owner>
  TypeBuilder& Field(const std::string& name, F Owner::*member) {
    info_.fields.push_back({name, [member](Object* o, const DataValue& v, LoadContext& ctx) {
                              T* self = dynamic_cast<T*>(o);
                              FieldCodec<F>::Read(v, self->*member, ctx);
                            }});
    return *this;
  }
  // A field read through a setter (for values that must be validated or applied).
  template <class F>
  TypeBuilder& Property(const std::string& name, std::function<void(T&, const F&)> set) {
    info_.fields.push_back({name, [set](Object* o, const DataValue& v, LoadContext& ctx) {
                              F value{};
                              FieldCodec<F>::Read(v, value, ctx);
                              set(*dynamic_cast<T*>(o), value);
                            }});
    return *this;
  }

  // Bindable methods: no arguments, or one int, float, bool or string given in the binding.
  template <class Owner>
  TypeBuilder& Method(const std::string& name, void (Owner::*m)()) {
    info_.methods.push_back({name, 0, [m](Object* o, const DataValue&) -> std::function<void()> {
                               Ref<T> target = dynamic_cast<T*>(o);
                               return [target, m] {
                                 if (T* t = target.Get()) (t->*m)();
                               };
                             }});
    return *this;
  }
  template <class Owner, class A>
  TypeBuilder& Method(const std::string& name, void (Owner::*m)(A)) {
    using Arg = std::decay_t<A>;
    info_.methods.push_back({name, 1, [m](Object* o, const DataValue& args) -> std::function<void()> {
                               Arg value{};
                               if (!args.isNull()) {
                                 if (!args.isArray() || args.size() != 1) args.Expected("an array of one argument");
                                 ReadPlainArg(args[0], value);
                               }
                               Ref<T> target = dynamic_cast<T*>(o);
                               return [target, m, value] {
                                 if (T* t = target.Get()) (t->*m)(value);
                               };
                             }});
    return *this;
  }
  TypeBuilder& Base(const std::string& baseName) {
    info_.bases.push_back(baseName);
    return *this;
  }

 private:
  static void ReadPlainArg(const DataValue& v, int& out) { out = v.AsInt(); }
  static void ReadPlainArg(const DataValue& v, float& out) { out = v.AsFloat(); }
  static void ReadPlainArg(const DataValue& v, bool& out) { out = v.AsBool(); }
  static void ReadPlainArg(const DataValue& v, std::string& out) { out = v.AsString(); }
  TypeInfo& info_;
};

namespace detail {
template <class T>
void RegisterFactory(TypeInfo& info) {
  if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.makeComponent = [] { return std::make_unique<T>(); };
  if constexpr (std::is_base_of_v<Asset, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.makeAsset = [] { return std::make_shared<T>(); };
}
}  // namespace detail

}  // namespace engine

#define SERPENT_REGISTER_AS(Type, Name)                                                        \
  static void SerpentRegister_##Type(engine::TypeBuilder<Type>& type);                          \
  namespace {                                                                                   \
  struct SerpentRegistrar_##Type {                                                              \
    SerpentRegistrar_##Type() {                                                                 \
      engine::TypeInfo& info = engine::TypeRegistry::Add(Name, typeid(Type));                   \
      engine::detail::RegisterFactory<Type>(info);                                              \
      engine::TypeBuilder<Type> builder(info);                                                  \
      SerpentRegister_##Type(builder);                                                          \
    }                                                                                           \
  } serpentRegistrar_##Type;                                                                    \
  }                                                                                             \
  static void SerpentRegister_##Type([[maybe_unused]] engine::TypeBuilder<Type>& type)

#define SERPENT_REGISTER(Type) SERPENT_REGISTER_AS(Type, #Type)
