// Holds the mesh a MeshRenderer on the same object draws. `sharedMesh` is the asset as given;
// `mesh()` is this filter's own copy, made on first access, for code that edits vertices.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) {
    sharedMesh_ = std::move(m);
    ownsMesh_ = false;
  }
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> m) { SetSharedMesh(std::move(m)); }

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  bool ownsMesh_ = false;
};

}  // namespace engine
