// Procedural meshes, each a new asset the caller may edit. Metres; centred on the origin unless
// said otherwise; first texture channel 0..1; normals point out. Sizes follow the usual game-
// engine primitives (unit box, sphere of diameter 1, capsule and cylinder 2 tall along y, quad
// 1 × 1 facing −z, plane 10 × 10 facing +y).
#pragma once

#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class PrimitiveMeshes {
 public:
  static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1, 1, 1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // Along y; height includes both caps.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24, int capRings = 8);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
  // In the xy plane, its front facing −z (towards a camera that looks along +z at it).
  static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
  // In the xz plane, facing +y, divided into subdivisions × subdivisions cells.
  static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int subdivisions = 10);
  // A tube piece along z from −length/2 to +length/2: `rings` (≥ 2) rings of `segments` (≥ 3)
  // vertices around (plus a seam vertex for the texture), optionally closed at both ends. Skinned
  // body segments bend it; its vertices carry no bone weights until someone gives them.
  static std::shared_ptr<Mesh> TubeSection(float radius, float length, int rings, int segments, bool caps = false);
};

}  // namespace engine
