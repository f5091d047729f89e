// The level layout: the main spline built from the track pieces, the renderers it sorts and
// colours, the narrow or wide material of a piece, tinted copies, and the food along the spline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/core/GameController.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LevelPrefabData.h"
#include "game/level/MaterialColor.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "game/world/Food.h"
#include "tests/game/level/LevelFixture.h"

using engine::SceneObject;
using engine::Vector3;

namespace {

// `direction` is a point and not a vector: the end of the node's arm, in the same space as
// `position`. A node at z = 4 with its direction at z = 6 has an arm of 2.
struct NodeDef {
  Vector3 position;
  Vector3 direction;
  Vector3 up{0, 1, 0};
};

// The nodes are in the piece's own space; `position` and `yaw` then place them in the world.
struct PieceDef {
  Vector3 position{0, 0, 0};
  float yaw = 0;  // degrees
  std::vector<NodeDef> nodes;
};

// Makes a child of `root` with a spline of its own, as GenerateMainSpline expects to find the
// pieces.
SceneObject* AddPiece(SceneObject& root, const PieceDef& def, const std::string& name) {
  SceneObject* o = engine::CreateObject(name, &root.transform());
  o->transform().SetPosition(def.position);
  o->transform().SetEulerAngles(Vector3(0, def.yaw, 0));
  auto* s = o->AddComponent<Spline>();
  for (const NodeDef& n : def.nodes) {
    s->nodes.push_back(std::make_shared<SplineNode>(n.position, n.direction));
    s->nodes.back()->up = n.up;
  }
  // The nodes were pushed straight into the list, so the curves between them have to be rebuilt by
  // hand.
  s->RefreshCurves();
  return o;
}

// A location root with its main spline and the given pieces, the layout added last (it looks at
// its children when it is created).
LevelPrefab* MakeLayout(const std::vector<PieceDef>& pieces) {
  SceneObject* root = engine::CreateObject("Location");
  root->AddComponent<Spline>();
  for (size_t i = 0; i < pieces.size(); ++i) AddPiece(*root, pieces[i], "piece " + std::to_string(i));
  return root->AddComponent<LevelPrefab>();
}

// Compares each axis to within 1e-4. These are EXPECTs, so one call can report all three axes and
// the test goes on.
void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

std::shared_ptr<engine::Material> NamedMaterial(const char* name) {
  auto m = std::make_shared<engine::Material>();
  m->SetName(name);
  return m;
}

// Four separate objects, so that comparing pointers is enough to tell which material was given.
std::shared_ptr<LevelPrefabData> MaterialSet() {
  auto set = std::make_shared<LevelPrefabData>();
  set->bigSplineMat = NamedMaterial("big");
  set->smallSplineMat = NamedMaterial("small");
  set->waterMat = NamedMaterial("water");
  set->wallMat = NamedMaterial("wall");
  return set;
}

using LevelPrefabTest = leveltest::LevelFixture;

struct MainSplineCase {
  const char* what;
  std::vector<PieceDef> pieces;
  std::vector<NodeDef> expected;  // the main spline's nodes, world space
};

// The start node takes x and y from the first node and from the end of its arm, with z set to 0
// and -1. In the first case (1, 2, 5) with its arm at (1, 2.5, 7) gives (1, 2, 0) with its arm at
// (1, 2.5, -1). Its up vector is plain (0, 1, 0) even where the first node's is tilted. In the
// last case the third node's arm of 5 exceeds the gap of 4, so it becomes 3.96 and ends at z =
// 17.96.
TEST_F(LevelPrefabTest, MainSplineRunsThroughEveryPieceFromAStartNodeAtZeroZ) {
  const MainSplineCase cases[] = {
      {"one piece of three nodes: a start node below its first, leaving towards z = -1",
       {{{0, 0, 0}, 0, {{{1, 2, 5}, {1, 2.5f, 7}}, {{1, 2, 15}, {1, 2, 18}}, {{3, 2, 25}, {5, 2, 28}}}}},
       {{{1, 2, 0}, {1, 2.5f, -1}}, {{1, 2, 5}, {1, 2.5f, 7}}, {{1, 2, 15}, {1, 2, 18}}, {{3, 2, 25}, {5, 2, 28}}}},
      {"the piece's transform places its nodes, their up vectors are copied unturned",
       {{{10, 0, 20}, 90, {{{0, 0, 0}, {0, 0, 2}, {0, 0.6f, 0.8f}}, {{0, 0, 10}, {0, 0, 13}}}}},
       {{{10, 0, 0}, {12, 0, -1}}, {{10, 0, 20}, {12, 0, 20}, {0, 0.6f, 0.8f}}, {{20, 0, 20}, {23, 0, 20}}}},
      {"pieces meeting at a node: the second piece's first arm falls onto its node",
       {{{0, 0, 0}, 0, {{{0, 0, 4}, {0, 0, 6}}, {{0, 0, 10}, {0, 0, 12}}}},
        {{0, 0, 0}, 0, {{{0, 0, 10}, {0, 0, 13}}, {{0, 0, 20}, {0, 0, 22}}}}},
       {{{0, 0, 0}, {0, 0, -1}}, {{0, 0, 4}, {0, 0, 6}}, {{0, 0, 10}, {0, 0, 12}}, {{0, 0, 10}, {0, 0, 10}},
        {{0, 0, 20}, {0, 0, 22}}}},
      {"an arm as long as the gap behind it stays; a longer one is cut to 0.99 of the gap",
       {{{0, 0, 0}, 0, {{{0, 0, 6}, {0, 0, 7}}, {{0, 0, 10}, {0, 0, 14}}, {{0, 0, 14}, {0, 0, 19}}}}},
       {{{0, 0, 0}, {0, 0, -1}}, {{0, 0, 6}, {0, 0, 7}}, {{0, 0, 10}, {0, 0, 14}}, {{0, 0, 14}, {0, 0, 17.96f}}}},
  };
  for (const MainSplineCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelPrefab* layout = MakeLayout(c.pieces);
    layout->GenerateMainSpline();
    Spline* main = layout->m_spline.Get();
    ASSERT_NE(main, nullptr);
    // The main spline is the one already on the layout's own object, filled in place, and not a
    // new component.
    EXPECT_EQ(main, layout->GetComponent<Spline>());
    ASSERT_EQ(main->nodes.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      ExpectNear(main->nodes[i]->position, c.expected[i].position, "position");
      ExpectNear(main->nodes[i]->direction, c.expected[i].direction, "direction");
      ExpectNear(main->nodes[i]->up, c.expected[i].up, "up");
    }
    // Two nodes at the same spot still get a curve between them: the case of the meeting pieces
    // has five nodes and four curves.
    EXPECT_EQ(main->curves.size(), c.expected.size() - 1);
    EXPECT_EQ(layout->splines.size(), c.pieces.size());
    EXPECT_TRUE(main->moveSpline);
    engine::DestroyImmediate(layout->gameObject());
  }
}

// The nodes lie at z = 0, 4, 10, 10 and 20, so curve 2 is the one between the two at z = 10.
TEST_F(LevelPrefabTest, AtAJointOfCoincidingNodesTheCurveReturnsToWhereItStarted) {
  LevelPrefab* layout = MakeLayout({{{0, 0, 0}, 0, {{{0, 0, 4}, {0, 0, 6}}, {{0, 0, 10}, {0, 0, 12}}}},
                                    {{0, 0, 0}, 0, {{{0, 0, 10}, {0, 0, 13}}, {{0, 0, 20}, {0, 0, 22}}}}});
  layout->GenerateMainSpline();
  Spline& main = *layout->m_spline;
  ASSERT_EQ(main.curves.size(), 4u);
  // Only the second node's arm falls onto it; the first node keeps its arm, so the curve between
  // the two goes out along that arm and comes back to the same point.
  const CubicBezierCurve& joint = *main.curves[2];
  ExpectNear(joint.GetLocation(0), Vector3(0, 0, 10), "joint start");
  ExpectNear(joint.GetLocation(1), Vector3(0, 0, 10), "joint end");
  // With control points at z = 10, 12, 10 and 10 the curve reaches about 10.89 at a third of its
  // way and returns, roughly 1.78 m in all. This small detour is part of the spline's length.
  EXPECT_LT(joint.Length, 2.0f);
  EXPECT_NEAR(main.GetSampleAtDistance(main.Length).location.z, 20, 1e-4);
}

// Both steps have to accept an empty main spline: no start node is added, no food is laid and no
// error is logged.
TEST_F(LevelPrefabTest, ALayoutWithoutPiecesLeavesTheMainSplineAlone) {
  LevelPrefab* layout = MakeLayout({});
  layout->GenerateMainSpline();
  EXPECT_TRUE(layout->m_spline->nodes.empty());
  layout->GenerateFoodOnSpline();
  EXPECT_TRUE(engine::FindObjectsOfType<Food>().empty());
  EXPECT_EQ(errorCount(), 0);
}

struct RendererCase {
  const char* objectName;
  const char* expect;  // "connector", "start", "wall" or "" (left alone)
  // Puts an Obstacle beside the renderer; that component, and not the name, is what makes it a
  // wall.
  bool obstacle = false;
};

TEST_F(LevelPrefabTest, RenderersAreSortedByNameAndGivenTheSetsMaterials) {
  // The order of the rows matters. "Road_start (first)" must come before "Road_start", because the
  // later one takes its place and the earlier keeps its own material. The row holding both names
  // shows that the connector's name wins over the start's.
  const RendererCase cases[] = {
      {"small_Road_connector 1", "connector"},
      {"Road_start (first)", ""},  // a later start replaces it
      {"small_Road_connector Road_start", "connector"},
      {"Road_start", "start"},
      {"Wall 1", "wall", true},
      {"Scenery tree", ""},
  };
  // Walls are renderers beside an Obstacle (the breakable walls); without that type linked the
  // wall row is left out.
  const bool haveObstacle = engine::TypeRegistry::Find("Obstacle") != nullptr;
  std::string children;
  for (const RendererCase& c : cases) {
    if (c.obstacle && !haveObstacle) continue;
    // Asks whether anything has been written yet and not for the row's index, since a row may have
    // been skipped and must not leave a stray comma.
    if (!children.empty()) children += ",";
    children += std::string(R"({"name": ")") + c.objectName + R"(", "components": [)" +
                (c.obstacle ? R"({"type": "Obstacle"}, )" : "") +
                R"({"type": "MeshRenderer", "sharedMaterial": "levels/materials/Platform.asset.json"}]})";
  }
  // Built from a template and not piece by piece, because the layout looks at its children when it
  // is created: the renderers and the material set have to be there by then.
  Write("levels/test/Sorted.template.json",
        R"({"name": "Sorted", "components": [{"type": "Spline"}, {"type": "LevelPrefab",
            "levelPrefabData": "levels/sets/Meadow.asset.json"}], "children": [)" + children + "]}");
  auto tpl = db_->Load<engine::ObjectTemplate>("levels/test/Sorted.template.json");
  ASSERT_TRUE(tpl) << db_->ErrorFor("levels/test/Sorted.template.json");
  SceneObject* root = engine::Instantiate(tpl);
  auto* layout = root->GetComponent<LevelPrefab>();
  ASSERT_TRUE(layout && layout->levelPrefabData);
  const LevelPrefabData& set = *layout->levelPrefabData;
  // Compared by pointer below, which relies on the database giving the same object for the same
  // path as the one the renderers got.
  auto untouched = db_->Load<engine::Material>("levels/materials/Platform.asset.json");
  for (const RendererCase& c : cases) {
    if (c.obstacle && !haveObstacle) continue;
    SCOPED_TRACE(c.objectName);
    auto* r = root->transform().Find(c.objectName)->gameObject()->GetComponent<engine::MeshRenderer>();
    const std::string e = c.expect;
    bool inConnectors = false, inWalls = false;
    for (auto& x : layout->smallConectors) inConnectors |= x.Get() == r;
    for (auto& x : layout->walls) inWalls |= x.Get() == r;
    EXPECT_EQ(inConnectors, e == "connector");
    EXPECT_EQ(inWalls, e == "wall");
    // Compares two truths, so it also fails when a renderer that should not be the start has
    // become it.
    EXPECT_EQ(layout->startMesh.Get() == r, e == "start");
    auto want = e == "connector" ? set.smallSplineMat : e == "start" ? set.bigSplineMat : e == "wall" ? set.wallMat : untouched;
    EXPECT_EQ(r->sharedMaterial(), want);
  }
}

struct TilingCase {
  const char* meshName;  // null: no mesh
  bool narrow;
};

// The match is on the whole name and on case: neither "Plane.003.001" nor "plane.003" counts. A
// piece without a mesh gets the wide material and must not crash the lookup.
TEST_F(LevelPrefabTest, OnlyTheMeshNamedExactlyPlane003GetsTheNarrowMaterial) {
  const TilingCase cases[] = {
      {"Plane.003", true}, {"Plane.003.001", false}, {"plane.003", false}, {"Road_wide", false}, {nullptr, false},
  };
  LevelPrefab* layout = MakeLayout({});
  layout->levelPrefabData = MaterialSet();
  for (const TilingCase& c : cases) {
    SCOPED_TRACE(c.meshName ? c.meshName : "no mesh");
    auto* tiling = engine::CreateObject("piece")->AddComponent<TrackTiling>();
    if (c.meshName) {
      tiling->mesh = std::make_shared<engine::Mesh>();
      tiling->mesh->SetName(c.meshName);
    }
    layout->MaterialSettings(tiling);
    EXPECT_EQ(tiling->material, c.narrow ? layout->levelPrefabData->smallSplineMat : layout->levelPrefabData->bigSplineMat);
  }
  // Without a material set nothing changes.
  layout->levelPrefabData = nullptr;
  // The piece gets a material of its own first, so that the check can tell "left alone" from
  // "cleared".
  auto* tiling = engine::CreateObject("piece")->AddComponent<TrackTiling>();
  tiling->material = NamedMaterial("own");
  layout->MaterialSettings(tiling);
  EXPECT_EQ(tiling->material->name(), "own");
}

// CreateInstance writes to its argument: the tinted copy is returned and also kept in
// changedInstance. The source material may be shared with other renderers, so its colour has to
// stay white.
TEST_F(LevelPrefabTest, CreateInstanceTintsACopyAndKeepsIt) {
  LevelPrefab* layout = MakeLayout({});
  MaterialColor mc;
  mc.material = std::make_shared<engine::Material>();
  mc.material->SetColor("_BaseColor", engine::Color(1, 1, 1, 1));
  mc.color = engine::Color(0.2f, 0.4f, 0.6f, 1);
  mc.colorPropName = "_BaseColor";
  auto copy = layout->CreateInstance(mc);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, mc.material);
  EXPECT_EQ(copy, mc.changedInstance);
  EXPECT_EQ(copy->GetColor("_BaseColor"), mc.color);
  EXPECT_EQ(mc.material->GetColor("_BaseColor"), engine::Color(1, 1, 1, 1));
  // The default property is "_Color", which is why the case above has to name "_BaseColor" itself.
  EXPECT_EQ(MaterialColor().colorPropName, "_Color");
  MaterialColor empty;
  // Without a source material there is nothing to copy, and the result is null.
  EXPECT_EQ(layout->CreateInstance(empty), nullptr);
}

// A layout that goes may clear the static handle only if the handle names it. Destroying the older
// one first checks that it doesn't wipe out the newer one's entry.
TEST_F(LevelPrefabTest, GetNamesTheNewestLayoutUntilItGoes) {
  LevelPrefab* first = MakeLayout({});
  LevelPrefab* second = MakeLayout({});
  EXPECT_EQ(LevelPrefab::get.Get(), second);
  engine::DestroyImmediate(first->gameObject());
  EXPECT_EQ(LevelPrefab::get.Get(), second);
  engine::DestroyImmediate(second->gameObject());
  EXPECT_FALSE(LevelPrefab::get);
}

struct FoodCase {
  float splineLength;
  float step;
  std::vector<float> expected;  // distances of the items
};

// Items lie at 15, 15 + step, 15 + 2 * step and so on, while the distance is less than the length.
// With a step of 8, a spline of 40 m still takes the item at 39, one of 39 m stops at 31, and one
// of 15 m gets none.
TEST_F(LevelPrefabTest, FoodFrom15MetresEveryStepWhileShortOfTheEnd) {
  const FoodCase cases[] = {
      {40, 8, {15, 23, 31, 39}},
      {39, 8, {15, 23, 31}},
      {15, 8, {}},
      {15.5f, 8, {15}},
      {40, 10, {15, 25, 35}},
  };
  // The level's controller counts the items; a core controller first, so that it does not make
  // the rig.
  engine::CreateObject("Core")->AddComponent<CoreController>();
  auto* game = engine::CreateObject("GameController")->AddComponent<GameController>();
  for (const FoodCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.splineLength) + ", step " + std::to_string(c.step));
    LevelPrefab* layout = MakeLayout({});
    layout->foodSpawnStep = c.step;
    Spline& main = *layout->m_spline;
    // A straight line along z at height 1, so an item's distance along the spline is also its z,
    // and the expected positions can be read off the table.
    main.nodes = {std::make_shared<SplineNode>(Vector3(0, 1, 0), Vector3(0, 1, 1)),
                  std::make_shared<SplineNode>(Vector3(0, 1, c.splineLength), Vector3(0, 1, c.splineLength + 1))};
    main.RefreshCurves();
    ASSERT_NEAR(main.Length, c.splineLength, 1e-3);
    // One controller serves all the cases and its count only grows, so it is set back before each
    // of them.
    game->levelMaxSegments = 2;
    layout->GenerateFoodOnSpline();
    std::vector<Food*> food = engine::FindObjectsOfType<Food>();
    ASSERT_EQ(food.size(), c.expected.size());
    // Pairs items and distances by index, which relies on the food being found in the order it was
    // laid.
    for (size_t i = 0; i < food.size(); ++i) {
      ExpectNear(food[i]->transform()->position(), Vector3(0, 1, c.expected[i]), "item");
      // Food stands at the root of the scene and not under the layout, so destroying the layout
      // doesn't remove it. That is why the items are destroyed one by one below; otherwise the
      // next case would count them too.
      EXPECT_EQ(food[i]->transform()->parent(), nullptr);
      EXPECT_EQ(food[i]->transform()->rotation(), engine::Quaternion(1, 0, 0, 0));
    }
    // One per item (no snake here to add its segments).
    EXPECT_FLOAT_EQ(game->levelMaxSegments, 2.0f + static_cast<float>(c.expected.size()));
    for (Food* f : food) engine::DestroyImmediate(f->gameObject());
    engine::DestroyImmediate(layout->gameObject());
  }
}

// A step of 0 would never move the distance on towards the end, so it has to be refused before any
// item is laid.
TEST_F(LevelPrefabTest, AStepThatIsNotPositiveLaysNoFoodAndSaysSo) {
  // The spline reaches z = 60, well past the first item's 15 m, so the missing food can only be
  // due to the step and not to a lack of room.
  LevelPrefab* layout = MakeLayout({{{0, 0, 0}, 0, {{{0, 0, 8}, {0, 0, 9}}, {{0, 0, 60}, {0, 0, 62}}}}});
  layout->foodSpawnStep = 0;
  layout->GenerateMainSpline();
  layout->GenerateFoodOnSpline();
  EXPECT_TRUE(engine::FindObjectsOfType<Food>().empty());
  EXPECT_TRUE(LoggedContaining("foodSpawnStep must be positive"));
}

}  // namespace
