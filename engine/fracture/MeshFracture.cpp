/*
 * Cuts a prop's mesh into cells, builds one scene object per cell under a fresh container, and
 * registers the component's data fields. Fragment does the cutting before it creates any object,
 * so a failed cut adds nothing to the scene. Settings that come from data are range-checked by
 * ReadSettings as they load, not by Fragment.
 */
#include "engine/fracture/MeshFracture.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/TypeRegistry.h"
#include "engine/fracture/VoronoiFracture.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

bool MeshFracture::Fragment() {
  fragments_.clear();
  SceneObject* prop = gameObject();
  if (!prop) return false;
  auto fail = [&](const std::string& why) {
    Log::Error("Fracture of '" + prop->name() + "' failed: " + why, prop);
    return false;
  };
  MeshFilter* filter = prop->GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh()) return fail("no mesh to cut (it needs a MeshFilter with a mesh)");

  Transform& t = prop->transform();
  const Vector3 scale = t.lossyScale();
  // InverseTransformPoint undoes the scale too; the cut works in scaled local space.
  const Vector3 localCentre = t.InverseTransformPoint(center) * scale;
  VoronoiFracture::Result cut = VoronoiFracture::Cut(*filter->sharedMesh(), scale, localCentre, voronoiSettings, seed);
  if (!cut.error.empty()) return fail(cut.error);

  MeshRenderer* look = prop->GetComponent<MeshRenderer>();
  SceneObject* container = CreateObject(prop->name() + " Fragments");
  container->SetLayer(prop->layer());
  container->transform().SetPositionAndRotation(t.position(), t.rotation());
  int index = 0;
  for (FractureCell& cell : cut.cells) {
    SceneObject* piece = CreateObject(prop->name() + " Fragment " + std::to_string(index++), &container->transform());
    piece->SetLayer(prop->layer());
    piece->transform().SetLocalPosition(cell.position);
    piece->AddComponent<MeshFilter>()->SetSharedMesh(cell.mesh);
    auto* renderer = piece->AddComponent<MeshRenderer>();
    // Without a renderer on the prop the fragments still get one, with its default settings.
    if (look) {
      renderer->SetSharedMaterial(look->sharedMaterial());
      renderer->shadowCastingMode = look->shadowCastingMode;
      renderer->receiveShadows = look->receiveShadows;
    }
    fragments_.push_back(piece);
  }
  return true;
}

namespace {
// "voronoiSettings": {"cellCount": 30, "centerBias": 0.3}; keys left out keep their values.
void ReadSettings(const DataValue& v, VoronoiSettings& out) {
  if (!v.isObject()) v.Expected("an object with cellCount and centerBias");
  for (const std::string& key : v.Keys()) {
    if (key == "cellCount") {
      out.cellCount = v[key].AsInt();
      if (out.cellCount < 1) v[key].Fail("cellCount must be at least 1");
    } else if (key == "centerBias") {
      out.centerBias = v[key].AsFloat();
      if (out.centerBias < 0 || out.centerBias > 1) v[key].Fail("centerBias must lie in 0..1");
    } else {
      v[key].Fail("\"voronoiSettings\" has no field \"" + key + "\" (cellCount, centerBias)");
    }
  }
}
}  // namespace

// Must stand before the registration below, which uses FieldCodec<VoronoiSettings>: a
// specialisation has to be declared before the first use that would instantiate it.
template <>
struct FieldCodec<VoronoiSettings> {
  static void Read(const DataValue& v, VoronoiSettings& out, LoadContext&) { ReadSettings(v, out); }
};

SERPENT_REGISTER(MeshFracture) {
  type.Field("center", &MeshFracture::center);
  type.Field("voronoiSettings", &MeshFracture::voronoiSettings);
  // Read as an int and converted modulo 2^32, so a seed of -1 becomes 4294967295.
  type.Property<int>("seed", [](MeshFracture& f, const int& v) { f.seed = static_cast<uint32_t>(v); });
}

}  // namespace engine
