// A stand-alone skinned chain for trying the skinning out: it grows one fragment when it starts
// and one each time "c" is pressed. Each new fragment hangs one mesh depth behind the last on a
// new hinge, its vertices are sorted into back, middle and front bands by depth and bound rigidly,
// band by band, to three bones, and the tail moves behind it. The playable snake is SnakeBuilder's.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class HingeJoint;
class MeshRenderer;
class ObjectTemplate;
class RigidBody;
class SceneObject;
struct BoneWeight;
}  // namespace engine
class SnakeFragment;

class Snake : public engine::Behaviour {
 public:
  enum class EVertexSide : int { Back = 0, Mid = 1, Front = 2 };

  engine::Ref<engine::RigidBody> body;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::ObjectTemplate> snakeFragment;
  std::vector<engine::Ref<SnakeFragment>> snakeFragments;
  engine::Ref<engine::SceneObject> tailObj;
  engine::Ref<engine::SceneObject> headBone;
  engine::Ref<engine::SceneObject> tailBone;
  float spring = 0;
  float damper = 0;
  engine::Ref<SnakeFragment> lastFrag;
  bool showGizmo = false;

  void AddNewFragment();
  void SetupJoint(engine::HingeJoint* springJoint) const;
  void CheckFragmentVertices(SnakeFragment* createdFrag);
  void BindTale();
  // The fragment that was last before this one: its back band follows the new fragment's bone.
  void RebindPreLastFragment();
  void SetupBones(SnakeFragment* frag);
  void FindSideVertex(SnakeFragment* frag, int index, const std::vector<engine::Vector3>& list,
                      std::vector<engine::BoneWeight>& allBonesWeights, EVertexSide side) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
