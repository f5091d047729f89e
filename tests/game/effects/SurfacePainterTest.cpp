// Paint from particles: a surface's paint layer is made at the first hit and stamped from the
// second on, at the texture coordinate the ray finds on a hidden collider copy; decals instead of
// paint; the world-space target. Drawn through GL on the offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/math/Ray.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "game/effects/GPUParticleController.h"
#include "game/effects/SurfacePainter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/OffscreenWindow.h"

namespace {

using engine::Color;
using engine::Vector3;

class SurfacePainterTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The stamp sizes are random draws: each test starts from the same sequence, whatever ran
    // before it in this program.
    engine::Random::ResetState();
    const char* assets = std::getenv("SERPENT_ASSETS");
    engine::ProjectSettings::Load(assets ? assets : "assets").ApplyToCore();  // the "GPUPAINT" layer
    window = testsupport::OffscreenWindow(64, 64);
    ASSERT_NE(window, nullptr) << "no offscreen GL window";
    auto gl = std::make_unique<engine::GLBackend>(*window);
    ASSERT_TRUE(gl->ok());
    runtime().Module<engine::RenderSystem>().SetBackend(std::move(gl));
    painter = engine::CreateObject("Painter")->AddComponent<SurfacePainter>();
    painter->brushMaterial = std::make_shared<engine::Material>("PaintBrush");
    painter->brushColorLow = painter->brushColorHigh = Color(1, 0, 0, 1);
  }
  // A 4 x 4 m floor (uv 0..1 across it) at the origin, drawn with `shader`.
  engine::MeshRenderer* Floor(const std::string& name, const std::string& shader) {
    engine::SceneObject* o = engine::CreateObject(name);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Plane(4, 4, 1));
    o->AddComponent<engine::BoxCollider>()->SetSize({4, 0.01f, 4});
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<engine::Material>(shader));
    return r;
  }
  static std::shared_ptr<engine::RenderTexture> PaintOf(engine::MeshRenderer* r) {
    return std::dynamic_pointer_cast<engine::RenderTexture>(r->material()->GetTexture("_RT_PAINT"));
  }
  engine::Window* window = nullptr;
  SurfacePainter* painter = nullptr;
};

TEST_F(SurfacePainterTest, TheFirstHitMakesTheLayerAndTheSecondStampsWhereTheRayLands) {
  engine::MeshRenderer* floor = Floor("Floor", "Lit");
  const Vector3 at(1, 0, 1);  // three quarters across in x and z
  painter->RaycastPaint(at + Vector3(0, 0.2f, 0), Vector3(0, -1, 0), floor);
  auto layer = PaintOf(floor);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->name(), "Floor_rt_texture");
  EXPECT_EQ(layer->width(), 768);
  EXPECT_EQ(layer->format(), engine::RenderTextureFormat::ARGBHalf);
  engine::Texture2D before;
  layer->ReadPixels(before);
  for (int y = 0; y < 768; y += 64)
    for (int x = 0; x < 768; x += 64) ASSERT_EQ(before.GetPixel(x, y), Color(0, 0, 0, 0));  // made, not painted

  // One hidden copy of the floor with a collider on its own layer, and no renderer.
  ASSERT_EQ(painter->surfaceMeshForGPU.size(), 1u);
  engine::MeshCollider* copy = painter->surfaceMeshForGPU.begin()->second.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->gameObject()->name(), "GPUINSTANCE_Floor");
  EXPECT_EQ(copy->gameObject()->layer(), engine::Layers::NameToLayer("GPUPAINT"));
  EXPECT_EQ(copy->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr);

  painter->RaycastPaint(at + Vector3(0, 0.2f, 0), Vector3(0, -1, 0), floor);
  EXPECT_EQ(painter->surfaceMeshForGPU.size(), 1u);
  EXPECT_EQ(PaintOf(floor), layer);
  engine::Texture2D after;
  layer->ReadPixels(after);
  // Painted at the texture coordinate under the ray, not at the opposite corner.
  engine::RaycastHit probe;
  ASSERT_TRUE(copy->Raycast(engine::Ray(at + Vector3(0, 0.2f, 0), Vector3(0, -1, 0)), probe, 10));
  const int u = static_cast<int>(probe.textureCoord.x * 768), v = static_cast<int>(probe.textureCoord.y * 768);
  EXPECT_GT(after.GetPixel(u, v).r, 0.5f) << "no paint where the ray landed (" << u << ", " << v << ")";
  EXPECT_EQ(after.GetPixel(767 - u, 767 - v).a, 0.0f);
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(SurfacePainterTest, ATexturedBrushLeavesItsShapeCentredOnTheHitAndNothingElse) {
  // A brush texture seen by the GPU for the first time in the stamp: a small opaque square in
  // the middle of a clear texture.
  auto shape = std::make_shared<engine::Texture2D>(64, 64);
  shape->filterMode = engine::FilterMode::Point;
  shape->wrapMode = engine::WrapMode::Clamp;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 28 && x < 36 && y >= 28 && y < 36;
      shape->SetPixel(x, y, inside ? Color(1, 1, 1, 1) : Color(1, 1, 1, 0));
    }
  shape->Apply();
  painter->brushMaterial->SetTexture("_BrushTexture", shape);

  engine::MeshRenderer* floor = Floor("Floor", "Lit");
  const Vector3 at(1, 0, 1);
  painter->RaycastPaint(at + Vector3(0, 0.2f, 0), Vector3(0, -1, 0), floor);  // makes the layer
  painter->RaycastPaint(at + Vector3(0, 0.2f, 0), Vector3(0, -1, 0), floor);
  engine::RaycastHit probe;
  ASSERT_TRUE(painter->surfaceMeshForGPU.begin()->second->Raycast(engine::Ray(at + Vector3(0, 0.2f, 0), Vector3(0, -1, 0)), probe, 10));
  const double hitU = probe.textureCoord.x * 768, hitV = probe.textureCoord.y * 768;

  engine::Texture2D paint;
  PaintOf(floor)->ReadPixels(paint);
  double sumU = 0, sumV = 0;
  int painted = 0, minU = 768, maxU = -1;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 768; ++x)
      if (paint.GetPixel(x, y).a > 0.5f) {
        sumU += x + 0.5;
        sumV += y + 0.5;
        minU = std::min(minU, x);
        maxU = std::max(maxU, x);
        ++painted;
      }
  ASSERT_GT(painted, 0) << "no mark";
  EXPECT_NEAR(sumU / painted, hitU, 3.0) << "mark off the hit point across";
  EXPECT_NEAR(sumV / painted, hitV, 3.0) << "mark off the hit point along";
  // The square, not the soft disc around it: a brush scale of 0.4 to 1.8 makes it 8 / 64 / scale
  // of the layer wide.
  EXPECT_LE(maxU - minU + 1, 768 / 8 / 0.4 + 2);
  EXPECT_GE(maxU - minU + 1, 768 / 8 / 1.8 - 2);
  // Nothing but the mark: the layer's middle and the opposite corner stay clear.
  EXPECT_EQ(paint.GetPixel(384, 384).a, 0.0f);
  EXPECT_EQ(paint.GetPixel(767 - static_cast<int>(hitU), 767 - static_cast<int>(hitV)).a, 0.0f);
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(SurfacePainterTest, SurfacesThatCannotBePaintedAreLeftAlone) {
  engine::MeshRenderer* plain = Floor("Plain", "Unlit");  // shows no paint layer
  for (int i = 0; i < 2; ++i) painter->RaycastPaint({0, 0.2f, 0}, {0, -1, 0}, plain);
  int said = 0;
  for (auto& l : logLines) said += l.text == "Material: Plain, does not have property: _RT_PAINT";
  EXPECT_EQ(said, 2);  // once a hit
  EXPECT_FALSE(PaintOf(plain));

  engine::MeshRenderer* off = Floor("Off", "Lit");
  off->SetEnabled(false);
  painter->RaycastPaint({0, 0.2f, 0}, {0, -1, 0}, off);
  EXPECT_TRUE(Logged("Collide with disabled collider"));
  EXPECT_EQ(painter->surfaceMeshForGPU.count(off->gameObject()), 0u);
  painter->RaycastPaint({0, 0.2f, 0}, {0, -1, 0}, nullptr);  // an object without a renderer
}

TEST_F(SurfacePainterTest, ParticlesDropDecalsOrPaintInTheirColour) {
  engine::MeshRenderer* floor = Floor("Floor", "Lit");
  struct Case {
    bool decals;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decals ? "decals" : "paint");
    engine::SceneObject* o = engine::CreateObject("Splash");
    o->transform().SetPosition({0, 1, 0});
    o->transform().SetEulerAngles({90, 0, 0});  // emitting downwards
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->main.startSpeed = 4;
    ps->main.startLifetime = 2;
    ps->main.startSize = 0.1f;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0, 5, 1, 0.01f}};
    ps->shape.angle = 5;
    ps->shape.radius = 0.1f;
    ps->collision.enabled = true;
    ps->collision.lifetimeLoss = 1;
    ps->collision.collidesWith = ~(1 << engine::Layers::NameToLayer("GPUPAINT"));  // not the hidden copies
    auto particleMaterial = std::make_shared<engine::Material>("Particle");
    particleMaterial->SetColor("_Color", Color(0, 0, 1, 1));
    o->AddComponent<engine::ParticleSystemRenderer>()->SetSharedMaterial(particleMaterial);
    auto* controller = o->AddComponent<GPUParticleController>();
    controller->part = ps;
    controller->createDecal = c.decals;
    StepSeconds(1.0f);
    ASSERT_TRUE(controller->sharedMaterial);
    EXPECT_EQ(controller->sharedMaterial->shader()->name(), "Particle");
    EXPECT_EQ(controller->m_color, Color(0, 0, 1, 1));
    int decals = 0;
    for (engine::SceneObject* d : runtime().Objects()) {
      if (d->name() != "Quad") continue;
      ++decals;
      const float s = d->transform().localScale().x;
      EXPECT_GE(s, 0.1f);
      EXPECT_LE(s, 1.3f);
      EXPECT_EQ(d->GetComponent<engine::MeshRenderer>()->sharedMaterial(), controller->sharedMaterial);
      EXPECT_NEAR(d->transform().position().y, 0, 0.1f);
    }
    if (c.decals) {
      EXPECT_EQ(decals, 5);  // one a collision
      EXPECT_FALSE(PaintOf(floor));
    } else {
      ASSERT_TRUE(PaintOf(floor));  // the first hit made the layer, the others painted
      EXPECT_EQ(painter->brushColorLow, Color(0, 0, 1, 1));
      engine::Texture2D paint;
      PaintOf(floor)->ReadPixels(paint);
      const Color centre = paint.GetPixel(384, 384);
      EXPECT_GT(centre.b, 0.5f) << "the splash under the emitter";
    }
    engine::DestroyImmediate(o);
    for (engine::SceneObject* d : runtime().Objects())
      if (d->name() == "Quad") engine::DestroyImmediate(d);
  }
}

TEST_F(SurfacePainterTest, WorldPaintingCoversTheGroundRectangleOnlyWhenEnabled) {
  auto ground = std::make_shared<engine::Material>("Lit");
  painter->worldPaintableMaterials = {ground};
  painter->PaintOnSurfaceWorldCoordinates({5, 0, 5}, painter->brushMaterial.get(), 1);
  EXPECT_FALSE(painter->genericTexture);  // off by default

  painter->isEnabled = true;
  painter->PaintOnSurfaceWorldCoordinates({5, 0, 5}, painter->brushMaterial.get(), 1);
  ASSERT_TRUE(painter->genericTexture);
  EXPECT_EQ(painter->genericTexture->name(), "SurfaceWorld");
  EXPECT_EQ(painter->genericTexture->width(), 1280);
  EXPECT_EQ(painter->genericTexture->height(), 1280);
  EXPECT_EQ(ground->GetTexture("_RT_PAINT"), painter->genericTexture);
  EXPECT_EQ(ground->GetVector("_W_OFFSET"), engine::Vector4(0, 0, 0, 0));
  EXPECT_EQ(ground->GetVector("_W_SIZE"), engine::Vector4(10, 10, 0, 0));
  EXPECT_EQ(painter->brushMaterial->GetVector("_Offset"), engine::Vector4(0, 0, 0, 0));  // the middle
  engine::Texture2D paint;
  painter->genericTexture->ReadPixels(paint);
  EXPECT_GT(paint.GetPixel(640, 640).r, 0.5f);

  painter->ResetSurface();
  EXPECT_FALSE(painter->genericTexture);
}

}  // namespace
