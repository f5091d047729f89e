// The stand-alone skinned chain: fragments grown one mesh depth behind each other on hinges,
// their vertices banded by depth and bound band by band to three bones, the tail kept behind; and
// the sample scene that ships it, drawn with OpenGL.
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/snake/Snake.h"
#include "game/snake/SnakeFragment.h"
#include "tests/game/snake/SnakeShot.h"
#include "tests/support/AssetFolderFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/OffscreenWindow.h"

namespace {

using engine::Vector3;

class SkinnedChainTest : public testsupport::AssetFolderFixture {
 protected:
  void SetUp() override {
    AssetFolderFixture::SetUp();
    // A tube 1 m long with rings at z = -0.5, -0.25, 0, 0.25 and 0.5, on a body, with a bone.
    Write("tube.asset.json", R"({"type": "Mesh", "name": "Tube", "primitive": "tubeSection", "radius": 0.3,
        "length": 1, "rings": 5, "segments": 8})");
    Write("Fragment.template.json", R"({"name": "Fragment", "components": [
        {"type": "RigidBody", "useGravity": false}, {"type": "SnakeFragment", "bone": {"ref": "Bone"}}],
      "children": [{"name": "Bone"}, {"name": "Skin", "components": [
        {"type": "SkinnedMeshRenderer", "sharedMesh": "tube.asset.json"}]}]})");
    tube = db->Load<engine::Mesh>("tube.asset.json");
    ASSERT_TRUE(tube) << db->ErrorFor("tube.asset.json");
  }
  // The chain's own object (2 m deep, at z = 10), a head bone, and a hinged tail.
  Snake* Chain() {
    engine::SceneObject* o = engine::CreateObject("Chain");
    o->transform().SetPosition({0, 1, 10});
    o->AddComponent<engine::RigidBody>()->SetKinematic(true);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box({1, 1, 2}));
    o->AddComponent<engine::MeshRenderer>();
    auto* chain = o->AddComponent<Snake>();
    chain->snakeFragment = db->Load<engine::ObjectTemplate>("Fragment.template.json");
    chain->headBone = engine::CreateObject("Head bone");
    chain->tailBone = engine::CreateObject("Tail bone");
    engine::SceneObject* tail = engine::CreateObject("Tail");
    tail->AddComponent<engine::RigidBody>()->SetUseGravity(false);
    tail->AddComponent<engine::HingeJoint>();
    chain->tailObj = tail;
    chain->spring = 40;
    chain->damper = 2;
    return chain;
  }
  static void ExpectNear(const Vector3& a, const Vector3& b) { EXPECT_LT(glm::distance(a, b), 1e-4f) << a.z << " vs " << b.z; }
  static int BoneOf(const SnakeFragment& f, size_t vertex) {
    return f.skinnedMesh->sharedMesh()->boneWeights[vertex].boneIndex[0];
  }
  std::shared_ptr<engine::Mesh> tube;
};

TEST_F(SkinnedChainTest, FragmentsHangOneMeshDepthBehindAndTheTailFollows) {
  tube->boneWeights.resize(tube->vertices.size());  // as a skinned model would come
  Snake* chain = Chain();
  StepFrame();  // Start grows the first fragment
  ASSERT_EQ(chain->snakeFragments.size(), 1u);
  SnakeFragment& first = *chain->snakeFragments[0];
  EXPECT_EQ(first.gameObject()->name(), "Snake fragment - 0");
  ExpectNear(first.transform()->position(), {0, 1, 8});  // the chain's renderer is 2 m deep
  engine::HingeJoint& j = *first.joint;
  EXPECT_EQ(j.connectedBody(), chain->body.Get());
  EXPECT_EQ(j.axis(), Vector3(0, 1, 0));
  EXPECT_EQ(j.limits().min, -10);
  EXPECT_EQ(j.limits().max, 10);
  EXPECT_TRUE(j.useLimits());
  EXPECT_TRUE(j.useSpring());
  EXPECT_EQ(j.spring().spring, 40);
  EXPECT_EQ(j.spring().damper, 2);
  ExpectNear(chain->tailObj->transform().position(), {0, 1, 7});  // one tube behind
  EXPECT_EQ(chain->tailObj->GetComponent<engine::HingeJoint>()->connectedBody(), first.body.Get());
  EXPECT_TRUE(Logged("Всего костей для вертексов " + std::to_string(tube->vertices.size()) + " для Snake fragment - 0"));
  EXPECT_TRUE(Logged("Last frag not exist"));

  runtime().Module<engine::InputSystem>().QueueKeyDown(engine::KeyCode::C);
  StepFrame();
  ASSERT_EQ(chain->snakeFragments.size(), 2u);
  SnakeFragment& second = *chain->snakeFragments[1];
  EXPECT_EQ(second.gameObject()->name(), "Snake fragment - 1");
  ExpectNear(second.transform()->position(), first.transform()->position() + Vector3(0, 0, -1));
  EXPECT_EQ(second.joint->connectedBody(), first.body.Get());
  EXPECT_EQ(chain->tailObj->GetComponent<engine::HingeJoint>()->connectedBody(), second.body.Get());
  EXPECT_EQ(chain->lastFrag.Get(), &second);
}

TEST_F(SkinnedChainTest, BandsByDepthAreBoundRigidlyToThreeBones) {
  tube->boneWeights.resize(tube->vertices.size());
  Snake* chain = Chain();
  StepFrame();
  chain->AddNewFragment();
  SnakeFragment& first = *chain->snakeFragments[0];
  SnakeFragment& second = *chain->snakeFragments[1];
  // Back within 0.1 of the rear, front within 0.1 of the front, the rest in the middle.
  const size_t perRing = tube->vertices.size() / 5;
  EXPECT_EQ(first.backVertices.size(), perRing);
  EXPECT_EQ(first.frontVertices.size(), perRing);
  EXPECT_EQ(first.middleVertices.size(), 3 * perRing);
  for (size_t v = 0; v < tube->vertices.size(); ++v) {
    const float z = first.allVertices[v].z;
    const int expected = z <= -0.4f ? 2 : z >= 0.4f ? 1 : 0;
    EXPECT_EQ(BoneOf(first, v), expected) << "vertex " << v;
    EXPECT_EQ(first.skinnedMesh->sharedMesh()->boneWeights[v].weight[0], 1);
  }
  // The first hangs between the head bone and the second fragment; the second between the first
  // and the tail bone.
  const auto& b1 = first.skinnedMesh->bones;
  ASSERT_EQ(b1.size(), 3u);
  EXPECT_EQ(b1[0].Get(), first.bone.Get());
  EXPECT_EQ(b1[1].Get(), chain->headBone.Get());
  EXPECT_EQ(b1[2].Get(), second.bone.Get());
  const auto& b2 = second.skinnedMesh->bones;
  ASSERT_EQ(b2.size(), 3u);
  EXPECT_EQ(b2[0].Get(), second.bone.Get());
  EXPECT_EQ(b2[1].Get(), first.bone.Get());
  EXPECT_EQ(b2[2].Get(), chain->tailBone.Get());
  // Bind poses take a vertex from the fragment's space into its bone's, as placed at binding: the
  // first's back band, rebound to the second fragment's bone.
  ASSERT_EQ(second.skinnedMesh->sharedMesh()->bindposes.size(), 3u);
  const Vector3 back = first.transform()->TransformPoint(Vector3(0, 0, -0.5f));
  const Vector3 viaPose = Vector3(first.skinnedMesh->sharedMesh()->bindposes[2] * engine::Vector4(0, 0, -0.5f, 1));
  const Vector3 viaSecondBone = Vector3(second.bone->transform().worldToLocalMatrix() * engine::Vector4(back, 1));
  ExpectNear(viaPose, viaSecondBone);
  EXPECT_EQ(first.myBones.size(), 3u);
  // Each fragment skins its own copy: the loaded mesh keeps its weights as they came.
  EXPECT_NE(first.skinnedMesh->sharedMesh(), tube);
  for (const auto& w : tube->boneWeights) EXPECT_EQ(w.weight[0], 0);
}

TEST_F(SkinnedChainTest, AMeshWithoutBoneWeightsIsNotBound) {
  Snake* chain = Chain();
  StepFrame();
  ASSERT_EQ(chain->snakeFragments.size(), 1u);
  EXPECT_TRUE(chain->snakeFragments[0]->skinnedMesh->bones.empty());
  for (auto& l : logLines) EXPECT_EQ(l.text.find("Всего костей"), std::string::npos) << l.text;
  EXPECT_FALSE(Logged("Last frag not exist"));
}

class SkinnedChainSceneTest : public testsupport::GameFixture {};

// The shipped sample scene: five presses of "c" on top of the first fragment make six, each skinned
// to its three bones, lying in a row on the ground, and each drawn in the snake's green where the
// scene's camera sees it; the ground beside the chain is not.
TEST_F(SkinnedChainSceneTest, FivePressesOfCGrowASkinnedChainOnTheGroundInView) {
  engine::Window* window = testsupport::OffscreenWindow(540, 960);
  ASSERT_TRUE(window);
  auto gl = std::make_unique<engine::GLBackend>(*window);
  ASSERT_TRUE(gl->ok());
  engine::RenderSystem::Current()->SetBackend(std::move(gl));
  ASSERT_TRUE(runtime().scenes().LoadSceneNow("SkinnedChain"));
  StepFrame();
  for (int i = 0; i < 5; ++i) {
    PressKey(engine::KeyCode::C);
    StepFrames(2);
  }
  StepSeconds(1);
  Snake* chain = engine::FindObjectOfType<Snake>();
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->snakeFragments.size(), 6u);
  engine::Texture2D shot;
  ASSERT_TRUE(engine::RenderSystem::Current()->ReadScreen(shot));
  const engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(camera);
  auto pixel = [&](const Vector3& world) {
    const Vector3 s = camera->WorldToScreenPoint(world);
    return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  for (size_t i = 0; i < chain->snakeFragments.size(); ++i) {
    SnakeFragment& f = *chain->snakeFragments[i];
    const Vector3 at = f.transform()->position();
    const engine::Mesh& mesh = *f.skinnedMesh->sharedMesh();
    EXPECT_EQ(mesh.bindposes.size(), 3u) << "fragment " << i;
    EXPECT_EQ(mesh.boneWeights.size(), mesh.vertices.size()) << "fragment " << i;
    EXPECT_EQ(f.skinnedMesh->bones.size(), 3u) << "fragment " << i;
    EXPECT_NEAR(at.y, 0.3f, 0.05f) << "fragment " << i << " rests on the ground";
    if (i > 0) {
      EXPECT_NEAR(glm::distance(at, chain->snakeFragments[i - 1]->transform()->position()), 0.6f, 0.05f);
    }
    const engine::Color c = pixel(at);
    EXPECT_TRUE(snaketest::IsSkin(c)) << "fragment " << i << ": " << c.r << " " << c.g << " " << c.b;
  }
  const Vector3 beside = chain->snakeFragments[3]->transform()->position() + Vector3(1.5f, -0.3f, 0);
  EXPECT_FALSE(snaketest::IsSkin(pixel(beside))) << "the ground";
  EXPECT_NEAR(glm::distance(chain->tailObj->transform().position(), chain->snakeFragments.back()->transform()->position()),
              0.6f, 0.05f);
}

}  // namespace
