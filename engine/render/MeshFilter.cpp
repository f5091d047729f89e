/*
 * Clones the shared mesh on the first call to mesh(), so edits stay off the asset, and binds both
 * data names to the shared mesh.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (!ownsMesh_) {
    sharedMesh_ = sharedMesh_ ? sharedMesh_->Clone() : std::make_shared<Mesh>();
    ownsMesh_ = true;
  }
  return sharedMesh_;
}


SERPENT_REGISTER(MeshFilter) {
  auto setMesh = [](MeshFilter& f, const std::shared_ptr<Mesh>& m) { f.SetSharedMesh(m); };
  type.Property<std::shared_ptr<Mesh>>("sharedMesh", setMesh);
  type.Property<std::shared_ptr<Mesh>>("mesh", setMesh);
}

}  // namespace engine
