// The body builder: the starting body, growing, shrinking (which segment goes, when, and losing
// with no body left), the skin-weight rule and the skin itself, and the debug keys.
#include <gtest/gtest.h>

#include "engine/input/KeyCode.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

// A destroyed segment can leave an empty entry in the list. It comes out as "(gone)", so a
// comparison of names then fails with a readable list, not a crash on null.
std::vector<std::string> Names(const std::vector<S_Fragment*>& segs) {
  std::vector<std::string> out;
  for (S_Fragment* s : segs) out.push_back(s ? s->gameObject()->name() : "(gone)");
  return out;
}

class SnakeBuilderTest : public SnakeFixture {
 protected:
  // The base SetUp comes first. The track's points all have x and y at 0, so it runs straight
  // along z and a snake laid on it has no sideways bend of its own.
  void SetUp() override {
    SnakeFixture::SetUp();
    BuildTrack({{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 40}, {0, 0, 50}}});
  }
};

// Walks the chain from head to tail and checks each link: the hinge sits on the segment ahead and
// its connected body is the segment behind, so the tail has no hinge. Bodies take the names
// fragment_0 to fragment_3, which leaves the counter at 4, the next number to hand out.
TEST_F(SnakeBuilderTest, DefaultStartIsSixSegmentsEachHingedToTheOneBehind) {
  ASSERT_TRUE(SpawnSnake());
  std::vector<S_Fragment*> segs = Segments();
  EXPECT_EQ(Names(segs),
            (std::vector<std::string>{"Snake", "fragment_0", "fragment_1", "fragment_2", "fragment_3", "SnakeTail"}));
  EXPECT_EQ(builder().m_headFragment.Get(), segs.front());
  EXPECT_EQ(builder().tailFragment.Get(), segs.back());
  EXPECT_EQ(builder().fragmentID, 4);
  // Stops one short of the tail, as each step reads segs[i + 1]. Writing it as i + 1 < size also
  // keeps an empty list from wrapping the unsigned size below zero.
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    SCOPED_TRACE(segs[i]->name());
    engine::HingeJoint* j = segs[i]->hingedJoint.Get();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->connectedBody(), segs[i + 1]->body.Get());
    EXPECT_EQ(j->limits().min, -10);
    EXPECT_EQ(j->limits().max, 10);
    EXPECT_EQ(j->axis(), Vector3(0, 1, 0));
    EXPECT_TRUE(j->useSpring());
    EXPECT_EQ(j->spring().spring, builder().spring);
    EXPECT_EQ(j->spring().damper, builder().damper);
    EXPECT_FLOAT_EQ(segs[i]->body->drag(), 0.15f);
    EXPECT_EQ(segs[i]->body->collisionDetectionMode(), engine::CollisionDetectionMode::ContinuousDynamic);
    if (i > 0) {
      EXPECT_EQ(segs[i]->snake.Get(), &builder());
    }
  }
  EXPECT_FALSE(segs.back()->hingedJoint);
  EXPECT_EQ(segs.back()->snake.Get(), &builder());
  // Before the first frame the tail's gravity is switched off and every segment is at scale 1.
  StepFrame();
  EXPECT_FALSE(segs.back()->body->useGravity());
  EXPECT_TRUE(segs[1]->body->useGravity());
}

// The count gives head, tail and one body segment more than asked for, with negative counts
// treated as 0: 3 makes 3 + 1 + 2 = 6 segments, while -2 and 0 both make 3.
TEST_F(SnakeBuilderTest, StartSegmentsCountGivesAtLeastOneBodySegment) {
  struct Case {
    int startSegmentsCount;
    size_t segments;
  } cases[] = {{-2, 3}, {0, 3}, {1, 4}, {3, 6}, {6, 9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.startSegmentsCount);
    SnakeController* snake = SpawnSnake(Vector3(0, 0.3f, 0), "{\"startSegmentsCount\": " + std::to_string(k.startSegmentsCount) + "}");
    ASSERT_TRUE(snake);
    EXPECT_EQ(Segments().size(), k.segments);
    // Clears the whole chain at once, so that the next case counts only its own segments.
    for (S_Fragment* f : Segments()) engine::DestroyImmediate(f->gameObject());
  }
}

// Growing does not append behind the tail. The new segment takes over the tail's place and scale,
// the tail is set down again behind the head, and the hinges are joined anew as head, new segment,
// tail.
TEST_F(SnakeBuilderTest, GrowingInsertsBeforeTheTailWhichMovesTwoMeshDepthsBack) {
  ASSERT_TRUE(SpawnSnake(Vector3(0, 0.3f, 0), R"({"startSegmentsCount": 0})"));
  // A count of 0 still leaves one body segment, so one removal is needed to reach head and tail
  // alone. The second of stepping after the request outlasts the 0.6 s a removal takes.
  StepSeconds(1);  // settled
  // Down to head and tail.
  builder().RemoveBodySegment();
  StepSeconds(1);
  ASSERT_EQ(Names(Segments()), (std::vector<std::string>{"Snake", "SnakeTail"}));
  S_Fragment* head = Segments()[0];
  S_Fragment* tail = Segments()[1];
  const Vector3 tailBefore = tail->transform()->position();
  const Quaternion tailRotation = tail->transform()->rotation();
  const Vector3 tailScale = tail->transform()->localScale();
  // Depth along z in the mesh's own units. The segment's scale is not applied to it, so the
  // expected tail position below does not change with how fat the snake is.
  const float depth = head->Mesh()->bounds().size().z;

  builder().AddBodySegment();
  std::vector<S_Fragment*> segs = Segments();
  ASSERT_EQ(Names(segs), (std::vector<std::string>{"Snake", "fragment_1", "SnakeTail"}));  // the counter goes on
  EXPECT_EQ(segs[1]->transform()->position(), tailBefore);
  EXPECT_EQ(segs[1]->transform()->localScale(), tailScale);
  // Measured from the head, the segment ahead of the new one, and along its forward direction. The
  // tail's old position plays no part here, and its rotation has to stay as it was.
  Vector3 expected = head->transform()->position() - head->transform()->forward() * (depth * 2);
  EXPECT_NEAR(glm::distance(tail->transform()->position(), expected), 0, 1e-4);
  EXPECT_NEAR(engine::math::Angle(tail->transform()->rotation(), tailRotation), 0, 1e-3);
  EXPECT_EQ(head->hingedJoint->connectedBody(), segs[1]->body.Get());
  EXPECT_EQ(segs[1]->hingedJoint->connectedBody(), tail->body.Get());
  // Only the segment ahead, the new one and the tail were re-skinned.
  for (S_Fragment* s : segs) EXPECT_FALSE(s->isDirty);
}

// A request marks its segment at once but the segment leaves the list about 0.6 s later. A second
// request in the same frame must therefore skip the marked one: with four bodies, two requests
// take fragment_3 and then fragment_2. With one body, the second request finds none left and loses
// the game, while the first removal still completes.
TEST_F(SnakeBuilderTest, RemovalTakesTheRearmostBodySegmentNotAlreadyChosen) {
  struct Case {
    const char* what;
    int startSegmentsCount;
    int requests;  // in one frame
    std::vector<std::string> after;
    bool lost;
  } cases[] = {
      {"one request", 3, 1, {"Snake", "fragment_0", "fragment_1", "fragment_2", "SnakeTail"}, false},
      {"two in one frame", 3, 2, {"Snake", "fragment_0", "fragment_1", "SnakeTail"}, false},
      {"more requests than body segments", 0, 2, {"Snake", "SnakeTail"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case starts in play with no events recorded, whatever state the case before it ended
    // in.
    CoreController::gameState = EGameState::Game;
    raised.clear();
    ASSERT_TRUE(SpawnSnake(Vector3(0, 0.3f, 0), "{\"startSegmentsCount\": " + std::to_string(k.startSegmentsCount) + "}"));
    StepFrame();
    const size_t before = Segments().size();
    for (int i = 0; i < k.requests; ++i) builder().RemoveBodySegment();
    // The two waits bracket the removal time: at 0.55 s the count must be unchanged, and at 0.65 s
    // the chosen segments must be gone.
    StepSeconds(0.55f);
    EXPECT_EQ(Segments().size(), before) << "gone before 0.6 s";
    StepSeconds(0.1f);
    EXPECT_EQ(Names(Segments()), k.after);
    EXPECT_EQ(Raised("OnGameOver"), k.lost ? 1 : 0);
    for (S_Fragment* f : Segments()) {
      EXPECT_FALSE(f->isDirty);
      // Losing freezes the bodies that remain by making them kinematic. An ordinary removal must
      // leave them under physics.
      EXPECT_EQ(f->body->isKinematic(), k.lost);
    }
    for (S_Fragment* f : Segments()) engine::DestroyImmediate(f->gameObject());
    StepFrame();
  }
}

// With no body segment between head and tail the loss comes inside the call itself: no frame is
// stepped between the request and the checks. Nothing is taken out, so both segments stay in the
// list and are frozen.
TEST_F(SnakeBuilderTest, RemovalWithOnlyHeadAndTailLosesAndFreezesTheSnake) {
  CoreController::gameState = EGameState::Game;
  ASSERT_TRUE(SpawnSnake(Vector3(0, 0.3f, 0), R"({"startSegmentsCount": 0})"));
  builder().RemoveBodySegment();
  StepSeconds(1);
  // Drops what the first removal and the settling raised, so the count of 1 below belongs to the
  // second request alone.
  raised.clear();
  ASSERT_EQ(Segments().size(), 2u);
  S_Fragment* tail = Segments()[1];
  builder().RemoveBodySegment();
  EXPECT_TRUE(tail->damageRoutine.IsRunning()) << "the tail flashes";
  EXPECT_EQ(Raised("OnGameOver"), 1);
  EXPECT_EQ(CoreController::gameState, EGameState::GameOver);
  EXPECT_EQ(Segments().size(), 2u);
  for (S_Fragment* f : Segments()) EXPECT_TRUE(f->body->isKinematic());
  EXPECT_FALSE(Segments()[0]->damageRoutine.IsRunning()) << "the head is the one chosen: no flash";
}

TEST_F(SnakeBuilderTest, RemovedSegmentTurnsYellowAndShrinksWhileTheOthersFlash) {
  ASSERT_TRUE(SpawnSnake());
  StepFrame();
  std::vector<S_Fragment*> segs = Segments();
  // The last entry is the tail, which is not taken, so the rearmost body segment is the one before
  // it.
  S_Fragment* chosen = segs[segs.size() - 2];
  builder().RemoveBodySegment();
  EXPECT_TRUE(chosen->isDestroying);
  EXPECT_FALSE(chosen->damageRoutine.IsRunning());
  for (S_Fragment* s : segs)
    if (s != chosen) {
      EXPECT_TRUE(s->damageRoutine.IsRunning()) << s->name();
    }
  // Late enough for the colour and the shrinking to show, yet short of the 0.6 s at which the
  // segment is destroyed and this pointer would dangle.
  StepSeconds(0.45f);
  engine::Color c = chosen->m_mat->GetColor("_BaseColor");
  EXPECT_GT(c.r, 0.8f);
  EXPECT_GT(c.g, 0.75f);
  EXPECT_LT(c.b, 0.3f);
  EXPECT_LT(chosen->transform()->localScale().x, 0.9f) << "shrinking";
}

// The weight depends only on |z| times zMultiplayer: up to and including 0.1 it is 1, up to and
// including 0.8 it is 0.8, and beyond that 0.5. The x and y of 5 and -3 must make no difference.
TEST_F(SnakeBuilderTest, SkinWeightRuleAtItsBounds) {
  ASSERT_TRUE(SpawnSnake());
  builder().zMultiplayer = 1;
  struct Case {
    float z;
    float weight;
  } cases[] = {{0, 1.0f}, {0.1f, 1.0f}, {0.1001f, 0.8f}, {0.8f, 0.8f}, {0.8001f, 0.5f}, {-0.8f, 0.8f}, {-2, 0.5f}};
  for (const Case& k : cases) EXPECT_EQ(builder().GetWidthByVertices(Vector3(5, -3, k.z)), k.weight) << k.z;
  builder().zMultiplayer = 4;
  // 0.21 * 4 = 0.84 is past 0.8 and gives 0.5. Without the factor 0.21 would give 0.8, so this
  // shows that the factor is applied before the comparison.
  EXPECT_EQ(builder().GetWidthByVertices(Vector3(0, 0, 0.21f)), 0.5f);
}

// Bone 0 is the segment's own joint. A middle segment adds the one ahead as bone 1 and the one
// behind as bone 2. Head and tail have a single neighbour, which is bone 1 for both.
TEST_F(SnakeBuilderTest, SkinBindsEachSegmentToItsNeighboursByDepth) {
  ASSERT_TRUE(SpawnSnake());
  std::vector<S_Fragment*> segs = Segments();
  struct Case {
    const char* what;
    size_t index;
    size_t bones;
  } cases[] = {{"head", 0, 2}, {"middle", 2, 3}, {"tail", 5, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    S_Fragment* s = segs[k.index];
    auto& r = *s->meshRenderer;
    ASSERT_EQ(r.bones.size(), k.bones);
    EXPECT_EQ(r.bones[0].Get(), s->joint.Get());
    const auto& mesh = *s->Mesh();
    ASSERT_EQ(mesh.bindposes.size(), k.bones);
    ASSERT_EQ(mesh.boneWeights.size(), mesh.vertices.size());
    const bool head = k.index == 0, tail = k.index + 1 == segs.size();
    if (!head) {
      EXPECT_EQ(r.bones[1].Get(), segs[k.index - 1]->joint.Get());
    }
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      const Vector3& p = mesh.vertices[v];
      const engine::BoneWeight& w = mesh.boneWeights[v];
      const float own = builder().GetWidthByVertices(p);
      float sum = w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3];
      EXPECT_NEAR(sum, 1, 1e-6);
      // These vertices have no neighbour to share with: the exact middle, the front half of the
      // head and the back half of the tail. An end half takes full weight whatever the depth rule
      // says, so it stays rigid.
      if (p.z == 0 || (head && p.z > 0) || (tail && p.z < 0)) {
        EXPECT_EQ(w.weight[0], p.z == 0 ? own : 1.0f) << "own bone only at z " << p.z;
        continue;
      }
      EXPECT_EQ(w.weight[0], own);
      // Towards the head the forward neighbour (bone 1), towards the tail the back one (bone 2,
      // or bone 1 on the head, which has no forward neighbour).
      int other = p.z > 0 ? 1 : (head ? 1 : 2);
      // Slot number and bone number are the same here, so the weight is read from the slot named
      // after the bone. Where the rule gives 0.8 to the own bone, the neighbour gets the remaining
      // 0.2.
      EXPECT_EQ(w.boneIndex[static_cast<size_t>(other)], other);
      EXPECT_NEAR(w.weight[static_cast<size_t>(other)], 1 - own, 1e-6);
    }
  }
}

// The picture the skin gives: bend the chain at every joint and the end ring of each segment
// lies on the front ring of the one behind (one tube); straight, every mesh sits unbent on its
// own segment.
TEST_F(SnakeBuilderTest, BentChainSkinsIntoOneContinuousTube) {
  ASSERT_TRUE(SpawnSnake());
  StepSeconds(1);
  std::vector<S_Fragment*> segs = Segments();
  // Straight, then the hinge's limits of 10 degrees to either side, which is the sharpest bend the
  // joints allow.
  for (float bend : {0.0f, 10.0f, -10.0f}) {
    SCOPED_TRACE(bend);
    // Lay the chain out by hand: each segment turned by `bend` from the one ahead, about the
    // hinge point between them.
    Vector3 pivot = segs[0]->transform()->position();
    Quaternion rot = segs[0]->transform()->rotation();
    float scale = segs[0]->transform()->localScale().x;
    const float half = 0.3f * scale;
    segs[0]->transform()->SetPosition(pivot);
    for (S_Fragment* f : segs) f->transform()->SetLocalScale(Vector3(scale));
    for (size_t i = 1; i < segs.size(); ++i) {
      Vector3 joint = segs[i - 1]->transform()->position() - (rot * Vector3(0, 0, half));
      // The hinge point above must be worked out before this line, while rot is still the rotation
      // of the segment ahead. The turns add up: with a bend of 10 the sixth segment stands 50
      // degrees from the head. At bend 0 and scale 1 the centres end up 0.6 apart.
      rot = engine::math::AngleAxis(bend, {0, 1, 0}) * rot;
      segs[i]->transform()->SetPositionAndRotation(joint - rot * Vector3(0, 0, half), rot);
    }
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
      engine::Mesh front, back;
      // The baked vertices are in the segment's own space and keep the order of the source mesh.
      // Pairs are therefore picked on the unbent meshes and the same indices compared after
      // baking, in world space.
      segs[i]->meshRenderer->BakeMesh(front);
      segs[i + 1]->meshRenderer->BakeMesh(back);
      const auto& src = *segs[i]->Mesh();
      const auto& srcBack = *segs[i + 1]->Mesh();
      // Matching vertices: same x, y on the back end of the front segment and the front end of the back one.
      int matched = 0;
      for (size_t a = 0; a < src.vertices.size(); ++a) {
        if (src.vertices[a].z > -0.299f || src.normals[a].z != 0) continue;  // the side wall of the end ring
        for (size_t b = 0; b < srcBack.vertices.size(); ++b) {
          if (srcBack.vertices[b].z < 0.299f || srcBack.normals[b].z != 0) continue;
          if (glm::distance(Vector3(src.vertices[a].x, src.vertices[a].y, 0), Vector3(srcBack.vertices[b].x, srcBack.vertices[b].y, 0)) > 1e-5f)
            continue;
          Vector3 pa = segs[i]->transform()->TransformPoint(front.vertices[a]);
          Vector3 pb = segs[i + 1]->transform()->TransformPoint(back.vertices[b]);
          EXPECT_LT(glm::distance(pa, pb), 1e-3f) << "seam " << i << " opens";
          ++matched;
        }
      }
      // Keeps the seam check from passing on nothing: if the filters above matched no vertices, no
      // distance would be compared.
      EXPECT_GE(matched, 20) << "seam " << i;
    }
    if (bend == 0) {
      engine::Mesh m;
      segs[2]->meshRenderer->BakeMesh(m);
      for (size_t v = 0; v < m.vertices.size(); ++v)
        ASSERT_LT(glm::distance(m.vertices[v], segs[2]->Mesh()->vertices[v]), 1e-4f) << "straight but bent";
    }
  }
}

// A takes the chain from 6 to 7 and Z back to 6, though only after the removal time has passed,
// hence the 0.7 s.
TEST_F(SnakeBuilderTest, DebugKeysAddRemoveAndLayOut) {
  ASSERT_TRUE(SpawnSnake(Vector3(3, 0.3f, 5)));
  StepSeconds(1);
  PressKey(engine::KeyCode::A);
  EXPECT_EQ(Segments().size(), 7u);
  PressKey(engine::KeyCode::Z);
  StepSeconds(0.7f);
  EXPECT_EQ(Segments().size(), 6u);
  PressKey(engine::KeyCode::B);
  // The reference layout: the head's front face at the origin, the rest touching behind it.
  std::vector<S_Fragment*> segs = Segments();
  // Half a mesh depth of 0.3 puts the head's centre at z -0.3. Each next centre lies 0.6 further
  // back, so the tail of six ends at -0.3 - 5 * 0.6 = -3.3.
  EXPECT_NEAR(glm::distance(segs[0]->transform()->position(), Vector3(0, 0, -0.3f)), 0, 1e-3);
  for (size_t i = 1; i < segs.size(); ++i)
    EXPECT_NEAR(segs[i]->transform()->position().z, segs[i - 1]->transform()->position().z - 0.6f, 1e-3);
}

}  // namespace
}  // namespace snaketest
