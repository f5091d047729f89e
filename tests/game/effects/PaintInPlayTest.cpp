// Marks in play on the shipped data: a splat stamped on a bent road lands where the ray hit it
// and stays a splat (not a streak along the road), seen through GL from above; the shipped
// explosion paints the road in the location's colours and drops scorch decals; decals are
// bounded; the painter made for a scene goes with it and its paint layers with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataValue.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/math/Ray.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "game/effects/GPUParticleController.h"
#include "game/core/SceneController.h"
#include "game/effects/SurfacePainter.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LevelPrefabData.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "tests/support/GameFixture.h"
#include "tests/support/OffscreenWindow.h"

namespace {

using engine::Color;
using engine::Vector3;

// A wide road bent to the right over 30 m, the way the locations lay one, with its collider.
std::string BentRoadText(const std::string& mesh) {
  return R"({"name": "Bent road", "layer": "Track", "components": [
    {"type": "Spline", "nodes": [
      {"position": [0, 0, 0], "direction": [0, 0, 6]},
      {"position": [6, 0, 24], "direction": [9, 0, 30]}]},
    {"type": "TrackTiling", "mesh": ")" + mesh + R"(", "mode": "StretchToInterval",
     "generateCollider": true}]})";
}

class PaintInPlayTest : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    window = testsupport::OffscreenWindow(256, 256);
    if (!window) GTEST_SKIP() << "no offscreen GL window";
    auto gl = std::make_unique<engine::GLBackend>(*window);
    if (!gl->ok()) GTEST_SKIP() << "no GL";
    runtime().Module<engine::RenderSystem>().SetBackend(std::move(gl));
    GPUParticleController::decals.clear();
  }
  engine::MeshRenderer* BentRoad(const std::string& mesh = "levels/meshes/RoadWide.asset.json") {
    engine::ObjectTemplate tpl(engine::DataValue::Parse(BentRoadText(mesh), "bent road"), "bent road");
    engine::SceneObject* road = engine::AssetDatabase::Current()->Instantiate(tpl, nullptr, nullptr, nullptr);
    if (!road) return nullptr;
    // As the location loading prepares a piece: its tile made now, bent at the end of the frame.
    road->GetComponent<Spline>()->RefreshCurves();
    road->GetComponent<TrackTiling>()->CreateMeshes();
    StepFrame();
    auto* r = road->GetComponentInChildren<engine::MeshRenderer>();
    auto* collider = road->GetComponentInChildren<engine::MeshCollider>();
    EXPECT_TRUE(r && collider);
    if (!r || !collider) return nullptr;
    collider->SetSharedMesh(r->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh());
    r->SetSharedMaterial(std::make_shared<engine::Material>("Lit"));  // white road
    r->gameObject()->SetLayer(engine::Layers::NameToLayer("Track"));  // as the locations' tiles are
    return r;
  }
  SurfacePainter* ShippedPainter() {
    auto tpl = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("world/effects/SurfacePainter.template.json");
    EXPECT_TRUE(tpl);
    engine::SceneObject* o = engine::Instantiate(tpl);
    return o ? o->GetComponent<SurfacePainter>() : nullptr;
  }
  static std::shared_ptr<engine::RenderTexture> PaintOf(engine::MeshRenderer* r) {
    return std::dynamic_pointer_cast<engine::RenderTexture>(r->material()->GetTexture("_RT_PAINT"));
  }
  engine::Window* window = nullptr;
};

TEST_F(PaintInPlayTest, ASplatLandsAtItsHitPointOnABentRoad) {
  engine::MeshRenderer* road = BentRoad();
  SurfacePainter* painter = ShippedPainter();
  ASSERT_TRUE(road && painter);
  painter->brushColorLow = painter->brushColorHigh = Color(1, 0, 0, 1);
  // A point where the road has turned: half-way along, off its straight start line.
  const Vector3 at(2.6f, 0, 12);
  engine::RaycastHit probe;
  ASSERT_TRUE(road->gameObject()->GetComponentInChildren<engine::MeshCollider>()->Raycast(
      engine::Ray(at + Vector3(0, 5, 0), Vector3(0, -1, 0)), probe, 10));
  const Vector3 hit = probe.point;
  for (int i = 0; i < 2; ++i) painter->RaycastPaint(hit + Vector3(0, 0.2f, 0), Vector3(0, -1, 0), road);
  ASSERT_TRUE(PaintOf(road));
  // Seen from straight above: red at the hit, the plain road a metre and a half away either
  // way along it, and most of a metre across it.
  engine::SceneObject* camObj = runtime().CreateObject("Camera");
  camObj->transform().SetPosition(hit + Vector3(0, 6, 0));
  camObj->transform().SetRotation(engine::math::LookRotation(Vector3(0, -1, 0), Vector3(0, 0, 1)));
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 2.5f;
  cam->backgroundColor = Color(0, 0, 0, 1);
  engine::SceneObject* sun = runtime().CreateObject("Sun");
  sun->transform().SetRotation(engine::math::Euler({90, 0, 0}));
  sun->AddComponent<engine::Light>()->intensity = 1;
  StepFrame();
  engine::Texture2D shot;
  ASSERT_TRUE(runtime().Module<engine::RenderSystem>().ReadScreen(shot));
  auto pixel = [&](const Vector3& w) {
    const Vector3 s = cam->WorldToScreenPoint(w);
    return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Color centre = pixel(hit);
  EXPECT_GT(centre.r, 0.5f);
  EXPECT_LT(centre.g, 0.3f) << "the mark is at the hit point";
  for (const Vector3& away : {Vector3(0, 0, 1.5f), Vector3(0, 0, -1.5f), Vector3(0.9f, 0, 0), Vector3(-0.9f, 0, 0)}) {
    const Color c = pixel(hit + away);
    SCOPED_TRACE(testing::Message() << "offset " << away.x << ", " << away.z);
    EXPECT_GT(c.g, 0.5f) << "a splat, not a streak over the road";
    EXPECT_NEAR(c.r, c.g, 0.1f);
  }
  EXPECT_EQ(errorCount(), 0);
}

// The wide road and the narrow one with its walls (whose sides have no texture gradient): a few
// explosions leave splats, never a coat over the piece.
TEST_F(PaintInPlayTest, AFewExplosionsLeaveSplatsOnEveryRoadMesh) {
  auto explosion = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("world/effects/BarrelExplosion.template.json");
  ASSERT_TRUE(explosion);
  for (const char* mesh : {"levels/meshes/RoadWide.asset.json", "levels/meshes/RoadNarrow.asset.json"}) {
    SCOPED_TRACE(mesh);
    engine::MeshRenderer* road = BentRoad(mesh);
    ASSERT_TRUE(road);
    // Three blasts across the piece, so drops land on its walls as well as on its floor.
    std::vector<engine::SceneObject*> blasts;
    for (float x : {-0.5f, 0.0f, 0.5f}) {
      blasts.push_back(engine::Instantiate(explosion, Vector3(x, 1, 5), engine::Quaternion(1, 0, 0, 0)));
      StepSeconds(0.8f);
    }
    StepSeconds(2);
    ASSERT_TRUE(SurfacePainter::get) << "the painter is made in the scene by the first paint particle";
    auto layer = PaintOf(road);
    ASSERT_TRUE(layer);
    engine::Texture2D paint;
    layer->ReadPixels(paint);
    int painted = 0;
    float red = 0;
    for (int y = 0; y < paint.height(); y += 4)
      for (int x = 0; x < paint.width(); x += 4) {
        const Color p = paint.GetPixel(x, y);
        if (p.a <= 0.3f) continue;
        ++painted;
        red += p.r;
      }
    EXPECT_GT(painted, 10) << "stamps on the road";
    EXPECT_LT(painted, (paint.width() / 4) * (paint.height() / 4) / 8) << "splats, not the whole road";
    // No location loaded: the drops' own dark colour (with a location, its wall colour leads).
    if (painted > 0) EXPECT_LT(red / static_cast<float>(painted), 0.4f);
    for (auto* e : blasts) engine::DestroyImmediate(e);
    engine::DestroyImmediate(road->transform()->root()->gameObject());
  }
}

TEST_F(PaintInPlayTest, DecalsAreBoundedOldestFirst) {
  engine::MeshRenderer* road = BentRoad();
  ASSERT_TRUE(road);
  auto explosion = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("world/effects/BarrelExplosion.template.json");
  ASSERT_TRUE(explosion);
  int decalLimit = 0;
  std::vector<engine::Ref<engine::SceneObject>> first;
  for (int i = 0; i < 16; ++i) {
    engine::SceneObject* e = engine::Instantiate(explosion, Vector3(0.3f * static_cast<float>(i % 4), 1, 4 + i % 3),
                                                 engine::Quaternion(1, 0, 0, 0));
    for (auto* c : e->GetComponentsInChildren<GPUParticleController>())
      if (c->createDecal) decalLimit = c->decalLimit;
    StepSeconds(0.6f);
    if (i == 0)
      for (auto& d : GPUParticleController::decals) first.push_back(d);
  }
  StepSeconds(2);
  ASSERT_GT(decalLimit, 0);
  ASSERT_FALSE(first.empty()) << "the first explosion dropped decals";
  EXPECT_EQ(GPUParticleController::LiveDecals(), decalLimit) << "16 explosions drop more than the limit";
  EXPECT_LE(GPUParticleController::decals.size(), static_cast<size_t>(decalLimit));
  for (auto& d : first) EXPECT_FALSE(d) << "the oldest decals went first";
}

// In a location the marks take its colours: paint from the wall colour towards the drops' own,
// decals on a tinted copy of their material (the loaded one is left alone).
TEST_F(PaintInPlayTest, MarksTakeTheLocationsColours) {
  engine::SceneObject* level = runtime().CreateObject("Location");
  level->SetActive(false);
  auto* layout = level->AddComponent<LevelPrefab>();
  layout->levelPrefabData = std::make_shared<LevelPrefabData>();
  layout->levelPrefabData->wallMat = std::make_shared<engine::Material>("Lit");
  const Color wall(0.2f, 0.4f, 0.9f, 1);
  layout->levelPrefabData->wallMat->SetColor("_BaseColor", wall);
  LevelPrefab::get = layout;
  auto explosion = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("world/effects/BarrelExplosion.template.json");
  ASSERT_TRUE(explosion);
  engine::SceneObject* e = engine::Instantiate(explosion, Vector3(0, 1, 0), engine::Quaternion(1, 0, 0, 0));
  StepFrame();
  int paints = 0, decals = 0;
  for (auto* c : e->GetComponentsInChildren<GPUParticleController>()) {
    SCOPED_TRACE(c->gameObject()->name());
    ASSERT_TRUE(c->useLocationPalette);
    EXPECT_EQ(c->paintColorLow, wall);
    EXPECT_EQ(c->paintColorHigh, Color::Lerp(wall, c->m_color, c->paletteShare));
    if (c->createDecal) {
      ++decals;
      ASSERT_TRUE(c->decalMaterial);
      EXPECT_EQ(c->decalMaterial->GetColor("_Color"), Color::Lerp(c->paintColorLow, c->paintColorHigh, 0.5f));
      auto loaded = engine::AssetDatabase::Current()->Load<engine::Material>("world/materials/Scorch.asset.json");
      EXPECT_NE(c->decalMaterial, loaded);
      EXPECT_NE(loaded->GetColor("_Color"), c->decalMaterial->GetColor("_Color"));
    } else {
      ++paints;
    }
  }
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(decals, 1);
  LevelPrefab::get = nullptr;
}

// Paint layers belong to the scene's renderers and the painter (made by the first paint particle)
// to the scene: a reload lets go of every layer and hidden collider copy of the scene before.
TEST_F(PaintInPlayTest, PaintLayersAndColliderCopiesGoWithEachSceneReload) {
  StartGame();
  StepSeconds(1);
  auto explosion = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("world/effects/BarrelExplosion.template.json");
  ASSERT_TRUE(explosion);
  size_t firstCopies = 0;
  for (int cycle = 0; cycle < 5; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(SnakeController::get);
    const Vector3 head = SnakeController::get->transform()->position();
    engine::Instantiate(explosion, head + Vector3(0, 1.5f, 3), engine::Quaternion(1, 0, 0, 0));
    StepSeconds(2);
    std::vector<std::weak_ptr<engine::RenderTexture>> now;
    size_t copies = 0;
    for (engine::SceneObject* o : runtime().Objects()) {
      copies += o->name().rfind("GPUINSTANCE_", 0) == 0;
      auto* r = o->GetComponent<engine::MeshRenderer>();
      if (!r || !r->sharedMaterial()) continue;
      if (auto rt = std::dynamic_pointer_cast<engine::RenderTexture>(r->sharedMaterial()->GetTexture("_RT_PAINT")))
        now.push_back(rt);
    }
    EXPECT_FALSE(now.empty()) << "the explosion painted the road";
    if (cycle == 0) firstCopies = copies;
    EXPECT_LE(copies, firstCopies + 2) << "hidden copies pile up over reloads";
    SceneController::ReloadScene();
    StepSeconds(1);
    for (auto& w : now) EXPECT_TRUE(w.expired()) << "a paint layer of the scene before is still held";
  }
  EXPECT_EQ(errorCount(), 0);
}

}  // namespace
