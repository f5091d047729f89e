// Cuts a mesh into Voronoi cells (voro++), clipped to the mesh's convex hull: one clipping
// plane per hull face. Works on plain data, with no scene: the MeshFracture component turns the
// cells into scene objects, and the benchmark times the cut alone.
//
// For a convex mesh the cells fill it exactly. For a mesh that is not convex the seeds are drawn
// inside the mesh and a cell whose centre of mass falls outside it is dropped, so the cells
// follow the shape but still fill its concave parts up to the hull; cutting the cells along the
// mesh's own triangles was rejected as too slow for a cut made while playing.
//
// A fragment's faces that lie on the prop's surface take their normals and texture coordinates
// from the mesh triangle they lie on, so fragments look like pieces of the prop; the faces cut
// inside it are flat, with coordinates projected along their main axis over the prop's bounds.
// The same seed gives the same cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/fracture/VoronoiSettings.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

struct FractureCell {
  // Vertices relative to `position`; closed, faces pointing out, with normals and texture
  // coordinates (channel 0).
  std::shared_ptr<Mesh> mesh;
  // The cell's centre of mass in the prop's scaled local space (metres).
  Vector3 position{0, 0, 0};
  float volume = 0;  // cubic metres
};

class VoronoiFracture {
 public:
  struct Result {
    std::vector<FractureCell> cells;  // in seed order
    bool convex = true;               // the mesh was its own hull
    std::string error;                // why nothing was cut; empty on success
  };

  // `scale` is applied to the mesh first (the prop's lossy scale), so cells are cut in the
  // prop's scaled local space, where `centre` is given too.
  static Result Cut(const Mesh& mesh, const Vector3& scale, const Vector3& centre, const VoronoiSettings& settings,
                    uint32_t seed);
};

}  // namespace engine
