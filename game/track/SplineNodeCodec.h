// Spline nodes in data: {"position": [x, y, z], "direction": [x, y, z], "up": [0, 1, 0],
// "scale": [1, 1], "roll": 0}, in the spline's local space. Position and direction are required.
#pragma once

#include <memory>

#include "engine/data/FieldCodec.h"
#include "game/track/SplineNode.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<SplineNode>> {
  static void Read(const DataValue& v, std::shared_ptr<SplineNode>& out, LoadContext& ctx) {
    if (!v.isObject()) v.Expected("a spline node {position, direction, up, scale, roll}");
    for (const std::string& k : v.Keys())
      if (k != "position" && k != "direction" && k != "up" && k != "scale" && k != "roll")
        v[k].Fail("unknown key \"" + k + "\" in a spline node (expected position, direction, up, scale, roll)");
    Vector3 position, direction;
    FieldCodec<Vector3>::Read(v.Required("position"), position, ctx);
    FieldCodec<Vector3>::Read(v.Required("direction"), direction, ctx);
    out = std::make_shared<SplineNode>(position, direction);
    if (v.Has("up")) FieldCodec<Vector3>::Read(v["up"], out->up, ctx);
    if (v.Has("scale")) FieldCodec<Vector2>::Read(v["scale"], out->scale, ctx);
    if (v.Has("roll")) out->roll = v["roll"].AsFloat();
  }
};

}  // namespace engine
