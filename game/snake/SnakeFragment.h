// One fragment of the stand-alone skinned chain (Snake): its skinned renderer, body, bone and
// joint, and its vertices sorted into back, middle and front bands by depth.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class HingeJoint;
class RigidBody;
class SceneObject;
class SkinnedMeshRenderer;
}  // namespace engine

class SnakeFragment : public engine::Behaviour {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> skinnedMesh;
  engine::Ref<engine::RigidBody> body;
  engine::Ref<engine::SceneObject> bone;  // the fragment's own bone
  std::vector<engine::Ref<engine::SceneObject>> myBones;
  engine::Ref<engine::HingeJoint> joint;
  std::vector<engine::Vector3> allVertices;
  std::vector<engine::Vector3> frontVertices;
  std::vector<engine::Vector3> backVertices;
  std::vector<engine::Vector3> middleVertices;

  // Finds the skinned renderer among the children, takes the body, and copies the mesh's vertex
  // positions. The renderer gets its own copy of the mesh, since skinning writes into it.
  void InitFragment();
};
