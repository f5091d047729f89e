// The fracture facility's component: cuts the mesh of the MeshFilter on its object into Voronoi
// cells around `center` (VoronoiFracture) and makes each cell a scene object with its own mesh,
// drawn with the object's material. All fragments of one cut are children of one new container
// object at the scene root, placed on the prop's world pose (scale 1: the prop's scale is baked
// into the fragment meshes, so a fragment set free as a rigid body is never sheared). The
// fragments come active and carry no collider or body: what happens to them is the caller's.
// The prop itself is left as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fracture/VoronoiSettings.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;

class MeshFracture : public Component {
 public:
  // World space, metres: where cells crowd when voronoiSettings.centerBias is above 0.
  Vector3 center{0, 0, 0};
  VoronoiSettings voronoiSettings;
  // The same seed cuts the same fragments.
  uint32_t seed = 0;

  // Cuts the prop. False, with an error line naming the object and the reason, when there is
  // nothing to cut (no mesh, a flat mesh, no cells); the previous fragments list is then empty.
  bool Fragment();
  // The fragment objects the last Fragment() made, in cell order.
  const std::vector<Ref<SceneObject>>& fragments() const { return fragments_; }

 private:
  std::vector<Ref<SceneObject>> fragments_;
};

}  // namespace engine
