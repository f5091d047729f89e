/*
 * Reads LevelData assets from their data form. The registration ties field names to members, and
 * the FieldCodec specialisation above it parses each spawn record key by key. A key it does not
 * know fails the load, so a misspelt name cannot pass as a default.
 */
#include "game/level/LevelData.h"

#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
// {"name": "Buoy", "item": "world/Buoy.template.json", "itemCount": 5, "zSize": 2,
//  "randomAddScale": 0.3, "spawnStartDistance": 45}
template <>
struct FieldCodec<GeneratedObject> {
  static void Read(const DataValue& v, GeneratedObject& out, LoadContext& ctx) {
    // Starts from the record's defaults, so a key left out gives, say, zSize 2 and not whatever
    // out held before.
    out = GeneratedObject{};
    if (!v.isObject()) v.Expected("a GeneratedObject object");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      if (key == "name") FieldCodec<std::string>::Read(f, out.name, ctx);
      else if (key == "item") FieldCodec<std::shared_ptr<ObjectTemplate>>::Read(f, out.item, ctx);
      else if (key == "itemCount") {
        FieldCodec<int>::Read(f, out.itemCount, ctx);
        // Fails on the value itself, so the error points at itemCount rather than at the whole
        // record.
        if (out.itemCount <= 0) f.Fail("expected a positive item count");
      } else if (key == "zSize") FieldCodec<float>::Read(f, out.zSize, ctx);
      else if (key == "randomAddScale") FieldCodec<float>::Read(f, out.randomAddScale, ctx);
      else if (key == "spawnStartDistance") FieldCodec<float>::Read(f, out.spawnStartDistance, ctx);
      else f.Fail("\"GeneratedObject\" has no field \"" + key + "\"");
    }
  }
};
}  // namespace engine

SERPENT_REGISTER(LevelData) {
  type.Field("seed", &LevelData::seed);
  type.Field("length", &LevelData::length);
  type.Field("sideMultiplayer", &LevelData::sideMultiplayer);
  type.Field("topView", &LevelData::topView);
  type.Field("objectsToSpawn", &LevelData::objectsToSpawn);
}
