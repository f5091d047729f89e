// Fuzz target for the glTF importer (.gltf text or .glb, told apart by the file's first bytes):
// every input ends in meshes or a clean error. The meshes must hold together: every index names
// a vertex, every per-vertex channel is as long as the positions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/GltfImporter.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzzing::WriteScratchFile("f.gltf", data, size).string();
  std::string error;
  for (const auto& mesh : engine::GltfImporter::TryLoadMeshes(file, error)) {
    if (!mesh) std::abort();
    const size_t n = mesh->vertices.size();
    if (mesh->triangles.size() % 3 != 0) std::abort();
    for (int i : mesh->triangles)
      if (i < 0 || static_cast<size_t>(i) >= n) std::abort();
    if (!mesh->normals.empty() && mesh->normals.size() != n) std::abort();
    for (const auto& channel : mesh->uv)
      if (!channel.empty() && channel.size() != n) std::abort();
    if (!mesh->colors.empty() && mesh->colors.size() != n) std::abort();
    if (!mesh->boneWeights.empty() && mesh->boneWeights.size() != n) std::abort();
  }
  return 0;
}
