// What the lit shader does with its inputs, one effect at a time, on the GL path: ambient and
// direct light, emission only with the _EMISSION keyword, the paint layer in mesh texture space
// and in world X/Z, and fog.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// Each test builds a small scene with a quad or floor, renders one frame through Shot and compares
// single pixels with colours worked out by hand. Ambient light, fog and similar inputs are global
// RenderSettings, so each test sets the ones it depends on before drawing. UseGL has to succeed
// first, since the pixels come from the GL renderer. Where a test draws several scenes, it
// destroys the earlier objects at once so that they cannot appear in the next picture.
class LitShaderTest : public rendertest::RenderFixture {
 protected:
  // A paint layer whose left half (u < 0.5) is opaque red.
  std::shared_ptr<RenderTexture> LeftHalfRed() {
    // Two texels are stretched over the 64x64 target. Point filtering on both textures keeps the
    // edge at u = 0.5 sharp, where blending would give samples near it a mixed colour.
    auto src = std::make_shared<Texture2D>(2, 1);
    src->SetPixel(0, 0, Color(1, 0, 0, 1));
    src->SetPixel(1, 0, Color(0, 0, 0, 0));
    src->filterMode = FilterMode::Point;
    src->MarkChanged();
    auto rt = std::make_shared<RenderTexture>(64, 64, 0, RenderTextureFormat::ARGBHalf);
    rt->filterMode = FilterMode::Point;
    RenderTexture::Blit(src, rt.get());
    return rt;
  }
  // Steps a frame before reading, so the picture shows the scene as it is now. The read is checked
  // with EXPECT because ASSERT only works in functions that return void.
  std::unique_ptr<Texture2D> Shot() {
    StepFrame();
    auto t = std::make_unique<Texture2D>();
    EXPECT_TRUE(renderer().ReadScreen(*t));
    return t;
  }
};

// Alpha is not compared. The tolerance of 0.02 is about five steps of an 8-bit channel, which
// leaves room for rounding.
void ExpectColor(const Color& got, const Color& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 0.02f) << what;
  EXPECT_NEAR(got.g, want.g, 0.02f) << what;
  EXPECT_NEAR(got.b, want.b, 0.02f) << what;
}

TEST_F(LitShaderTest, EachInputHasItsEffect) {
  ASSERT_TRUE(UseGL());
  struct Case {
    const char* name;
    std::function<void(Material&, Light*)> setup;
    Color centre;
  };
  // The three channels differ, so a swapped or dropped channel would show in the result.
  const Color ambient(0.2f, 0.3f, 0.4f, 1);
  // Light adds up and is then multiplied by the base colour: facing the light, red is 0.5 * (0.2 +
  // 1) = 0.6. Turned 90 degrees, the light runs parallel to the quad and adds nothing. Emission is
  // added on top, so green becomes 0.3 + 0.5 = 0.8 while red and blue stay at ambient.
  const Case cases[] = {
      {"ambient only", [](Material&, Light* l) { l->SetEnabled(false); }, ambient},
      {"light facing the surface", [](Material& m, Light*) { m.SetColor("_BaseColor", Color(0.5f, 0.5f, 0.5f, 1)); },
       Color(0.5f * 1.2f, 0.5f * 1.3f, 0.5f * 1.4f, 1)},
      {"light along the surface", [](Material&, Light* l) { l->transform()->SetRotation(math::Euler({0, 90, 0})); }, ambient},
      {"emission without keyword", [](Material& m, Light* l) {
         l->SetEnabled(false);
         m.SetColor("_EmissionColor", Color(0, 0.5f, 0, 1));
       }, ambient},
      {"emission with keyword", [](Material& m, Light* l) {
         l->SetEnabled(false);
         m.SetColor("_EmissionColor", Color(0, 0.5f, 0, 1));
         m.EnableKeyword("_EMISSION");
       }, Color(0.2f, 0.8f, 0.4f, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings::ambientLight = ambient;
    Camera* cam = MakeCamera({0, 0, -2}, {0, 0, 0});
    SceneObject* sun = runtime().CreateObject("Sun");
    sun->transform().SetRotation(math::Euler({0, 0, 0}));  // travelling along +z, into the quad
    Light* light = sun->AddComponent<Light>();
    auto m = Colored("Lit", Color::White());
    SceneObject* quad = MeshObject("Quad", PrimitiveMeshes::Quad(8, 8), m);
    // Runs after the default scene is complete and before the frame, so each case changes only the
    // input it is about.
    c.setup(*m, light);
    auto shotPtr = Shot();
    Texture2D& shot = *shotPtr;
    ExpectColor(shot.GetPixel(shot.width() / 2, shot.height() / 2), c.centre, c.name);
    runtime().DestroyImmediate(quad);
    runtime().DestroyImmediate(sun);
    runtime().DestroyImmediate(cam->gameObject());
  }
}

TEST_F(LitShaderTest, PaintLayerInMeshSpaceAndInWorldSpace) {
  ASSERT_TRUE(UseGL());
  RenderSettings::ambientLight = Color(1, 1, 1, 1);  // albedo as it is
  auto paint = LeftHalfRed();

  // Mesh space: the quad's own texture coordinates, u running left to right on screen.
  {
    Camera* cam = MakeCamera({0, 0, -2}, {0, 0, 0});
    auto m = Colored("Lit", Color(0, 0, 1, 1));
    m->SetTexture("_RT_PAINT", paint);
    SceneObject* quad = MeshObject("Quad", PrimitiveMeshes::Quad(2, 2), m);
    auto shotPtr = Shot();
    Texture2D& shot = *shotPtr;
    // The quad is 2 wide, so x = -0.5 and 0.5 are the middles of its halves, at u = 0.25 and 0.75,
    // well away from the paint edge.
    Vector3 left = cam->WorldToScreenPoint({-0.5f, 0, 0}), right = cam->WorldToScreenPoint({0.5f, 0, 0});
    ExpectColor(shot.GetPixel(static_cast<int>(left.x), static_cast<int>(left.y)), Color(1, 0, 0, 1), "painted half");
    ExpectColor(shot.GetPixel(static_cast<int>(right.x), static_cast<int>(right.y)), Color(0, 0, 1, 1), "clean half");
    runtime().DestroyImmediate(quad);
    runtime().DestroyImmediate(cam->gameObject());
  }
  // World space: a floor seen from above, the paint target covering X and Z in [2, 12].
  {
    // The target is 0.001 off in z, so the view is not exactly vertical. A look direction parallel
    // to the up vector would leave the roll undefined.
    Camera* cam = MakeCamera({7, 10, 7}, {7, 0, 7.001f});
    auto m = Colored("Lit", Color(0, 0, 1, 1));
    m->SetTexture("_RT_PAINT", paint);
    // The lookup is (world + offset) / size: x = 7 gives (7 - 2) / 10 = 0.5, the paint edge. The
    // samples at x = 6 and x = 8 give 0.4 and 0.6, one on each side.
    m->SetVector("_W_OFFSET", Vector4(-2, 0, -2, 0));
    m->SetVector("_W_SIZE", Vector4(10, 10, 0, 0));
    MeshObject("Floor", PrimitiveMeshes::Plane(4, 4, 1), m, {7, 0, 7});
    auto shotPtr = Shot();
    Texture2D& shot = *shotPtr;
    Vector3 west = cam->WorldToScreenPoint({6, 0, 7}), east = cam->WorldToScreenPoint({8, 0, 7});
    ASSERT_LT(west.x, east.x);
    ExpectColor(shot.GetPixel(static_cast<int>(west.x), static_cast<int>(west.y)), Color(1, 0, 0, 1), "x < 7 is u < 0.5");
    ExpectColor(shot.GetPixel(static_cast<int>(east.x), static_cast<int>(east.y)), Color(0, 0, 1, 1), "x > 7 is u > 0.5");
  }
}

TEST_F(LitShaderTest, FogFadesDistantSurfacesToTheFogColour) {
  ASSERT_TRUE(UseGL());
  // With white ambient the surface without fog is pure blue, so any red in the pixel comes from
  // the fog.
  RenderSettings::ambientLight = Color(1, 1, 1, 1);
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Linear;
  RenderSettings::fogColor = Color(1, 0, 0, 1);
  RenderSettings::fogStartDistance = 0;
  RenderSettings::fogEndDistance = 10;
  MakeCamera({0, 0, -7.5f}, {0, 0, 0});
  // The quad is sampled at the centre of the screen, where view depth and distance from the eye
  // are both 7.5, so the expected value holds whichever of them the fog uses.
  MeshObject("Quad", PrimitiveMeshes::Quad(40, 40), Colored("Lit", Color(0, 0, 1, 1)));
  auto shotPtr = Shot();
    Texture2D& shot = *shotPtr;
  // 7.5 m of 10: a quarter of the surface colour is left.
  ExpectColor(shot.GetPixel(shot.width() / 2, shot.height() / 2), Color(0.75f, 0, 0.25f, 1), "linear fog");
}

}  // namespace
