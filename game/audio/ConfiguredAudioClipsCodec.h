// How data writes a sound set held in a tuning field: either an object of its fields
//   "destruction": {"clipDescription": "Crunch", "clips": ["sounds/a.wav"], "playRandom": true}
// (fields left out keep their values) or the path of a sound set file, whose set is copied in
//   "destruction": "audio/sets/Destruction.asset.json"
// Unknown fields and files of another kind are refused with the place and the reason.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/data/FieldCodec.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredAudioClips.h"

namespace soundset {

// Reads `v` into `out`, a set of exactly the type Set.
template <class Set>
void Read(const engine::DataValue& v, Set& out, engine::LoadContext& ctx) {
  const std::string typeName = engine::ShortTypeName(typeid(Set));
  if (v.isNull()) {
    out = Set{};
    return;
  }
  if (v.isString()) {
    const std::string path = v.AsString();
    std::shared_ptr<engine::Asset> asset = ctx.LoadAsset(v, path);
    auto* file = dynamic_cast<Set*>(asset.get());
    if (!file || typeid(*file) != typeid(Set))
      v.Fail("'" + path + "' is " + (asset ? "a " + asset->TypeName() : std::string("nothing")) + ", expected a " +
             typeName + " file");
    out = *file;
    return;
  }
  if (!v.isObject()) v.Expected("a " + typeName + ": an object of its fields or the path of its file");
  const engine::TypeInfo* info = engine::TypeRegistry::Find(typeid(Set));
  if (!info) v.Fail("the type " + typeName + " is not registered");
  for (const std::string& key : v.Keys()) {
    const engine::FieldInfo* field = info->FindField(key);
    if (!field) v[key].Fail("\"" + typeName + "\" has no field \"" + key + "\"");
    field->read(&out, v[key], ctx);
  }
}

}  // namespace soundset

namespace engine {

template <>
struct FieldCodec<ConfiguredAudioClips> {
  static void Read(const DataValue& v, ConfiguredAudioClips& out, LoadContext& ctx) { soundset::Read(v, out, ctx); }
};

}  // namespace engine
