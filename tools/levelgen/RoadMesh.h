// The track meshes the level generator writes: road cross-sections (a floor between two walls)
// lofted along a length, and a glTF writer for them. Our space: +x right, +y up, +z forward.
//
// Meshes the game bends along a spline run along x (0 to 1: the tiling stretches them over the
// piece), across z; fixed meshes (start, connectors) run along z, across x.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace levelgen {

using engine::Vector2;
using engine::Vector3;

// Road floor with a wall on each side, in (across, up), the floor top at `surface`.
struct Profile {
  float halfWidth;    // m, centre to the inner face of a wall
  float wallHeight;   // m above the floor
  float wallWidth;    // m
  float thickness;    // m of road below the floor top
  float surface;      // m, height of the floor top
};

struct MeshData {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;
};

// A straight piece of `profile` along x from 0 to 1 in `rings - 1` steps, for bending.
MeshData BendableRoad(const std::string& name, const Profile& profile, int rings);
// A fixed piece along z from z0 to z1 whose profile blends from `from` to `to`.
MeshData FixedRoad(const std::string& name, const Profile& from, const Profile& to, float z0, float z1, int rings);

// Writes the meshes into one .gltf file and its buffer beside it (the same name, .bin). glTF's
// x points the other way (the game's importer mirrors it), so x is mirrored on the way out.
void WriteGltf(const std::string& path, const std::vector<MeshData>& meshes);

}  // namespace levelgen
