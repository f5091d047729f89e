// glTF 2.0 models (.gltf with its buffers, or .glb) through tinygltf: positions, normals, the
// first two texture channels, vertex colours, indices, and skins (JOINTS_0 / WEIGHTS_0 and the
// inverse bind matrices, which become the mesh's bind poses). All primitives of a glTF mesh
// are merged into one Mesh.
//
// glTF is right-handed with +x to the left of a model facing +z; our space has +x to the right.
// Import mirrors x (and turns the triangles round to keep their fronts), as game engines do, so
// models look as they did in the tool that made them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

class GltfImporter {
 public:
  // Every mesh in the file, in file order. A file that cannot be read or is not glTF logs an
  // error naming it and gives an empty list.
  static std::vector<std::shared_ptr<Mesh>> LoadMeshes(const std::string& path);
  // The same without logging: empty, and the reason in `error`, on failure.
  static std::vector<std::shared_ptr<Mesh>> TryLoadMeshes(const std::string& path, std::string& error);
  // The mesh named `meshName` (empty: the first). On any failure an error names the file and a
  // unit box stands in, so the object still shows.
  static std::shared_ptr<Mesh> LoadMesh(const std::string& path, const std::string& meshName = "");
};

}  // namespace engine
