// Cameras: projections between world and screen (with +x on the right of the screen), the main
// camera, which renderers a camera takes (layers, rendering layers, the view frustum), the order
// cameras draw in, on-demand rendering into a target and the render scale.
#include <gtest/gtest.h>

#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer2DQueue.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// Sets up small scenes whose right answer follows from a few numbers, steps a frame and compares
// the result with the camera's own projection, the renderer's frame statistics or pixels read
// back. The projection, main camera and mask tests work without UseGL; the tests that read pixels
// need it before the first frame. Settings on cameras, objects and the pipeline are made before
// StepFrame, since that call draws the picture being checked.
class CameraTest : public rendertest::RenderFixture {};

TEST_F(CameraTest, ScreenPointsAndRaysAgree) {
  Camera* cam = MakeCamera({1, 2, -5}, {1, 2, 0});
  ASSERT_EQ(cam->pixelWidth(), 540);
  ASSERT_EQ(cam->pixelHeight(), 960);
  // The point lies on the view axis, from z = -5 to z = 5, so its depth is 10 and it lands at half
  // of 540 x 960.
  Vector3 centre = cam->WorldToScreenPoint({1, 2, 5});
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f) << "z is the distance in front of the camera";
  EXPECT_GT(cam->WorldToScreenPoint({2, 2, 5}).x, 270) << "+x is to the right on screen";
  EXPECT_GT(cam->WorldToScreenPoint({1, 3, 5}).y, 480) << "+y is up on screen";

  // Off-axis points at depths of 8, 25, 5.5 and 12, so an error that cancels out on the axis still
  // shows.
  const Vector3 points[] = {{0, 0, 3}, {3, 4, 20}, {-2, 1, 0.5f}, {1.5f, -1, 7}};
  for (const Vector3& p : points) {
    Vector3 s = cam->WorldToScreenPoint(p);
    Ray r = cam->ScreenPointToRay(s);
    // Measured from the ray's own origin, so the check holds wherever on the line the ray starts;
    // a dot product of 1 means the point is on the ray.
    Vector3 toP = glm::normalize(p - r.origin);
    EXPECT_NEAR(glm::dot(toP, r.direction), 1.0f, 1e-5f);
    // The z kept in s is what makes the way back unique; x and y alone would only give a ray.
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::length(back - p), 0, 1e-3f);
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  SceneObject* untagged = runtime().CreateObject("Plain");
  untagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({0, 0, 0}, {0, 0, 1});
  Camera* second = MakeCamera({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  // With the first camera still disabled and this one gone at once, only the untagged camera is
  // left, and it must not be taken as a substitute.
  runtime().DestroyImmediate(second->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, TakesOnlyRenderersItsMasksAndFrustumLetThrough) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  auto mat = Colored("Lit", Color::White());
  struct Item {
    const char* name;
    int layer;
    uint32_t renderingLayers;
    Vector3 position;
    bool drawn;
  };
  cam->cullingMask = ~(1 << 3);
  // One shared bit is enough to be drawn: the object on layers 4 and 0 keeps bit 0 after the mask,
  // while the one on layer 4 alone is left with nothing.
  cam->renderingLayerMask = ~(1u << 4);
  // Each rejected item differs from the visible one in a single property, so a failure names the
  // filter at fault. Seen from z = -10, the side item is 40 across at 10 ahead, about 76 degrees
  // off the axis, and the far one is 2010 ahead.
  const Item items[] = {{"visible", 0, 1, {0, 0, 0}, true},
                        {"culled layer", 3, 1, {0, 0, 0}, false},
                        {"other rendering layer", 0, 1u << 4, {0, 0, 0}, false},
                        {"both rendering layers", 0, (1u << 4) | 1u, {0, 0, 0}, true},
                        {"behind the camera", 0, 1, {0, 0, -20}, false},
                        {"far to the side", 0, 1, {40, 0, 0}, false},
                        {"beyond far plane", 0, 1, {0, 0, 2000}, false}};
  std::vector<MeshRenderer*> renderers;
  for (const Item& i : items) {
    SceneObject* o = MeshObject(i.name, PrimitiveMeshes::Box(), mat, i.position);
    o->SetLayer(i.layer);
    renderers.push_back(o->GetComponent<MeshRenderer>());
    renderers.back()->renderingLayerMask = i.renderingLayers;
  }
  StepFrame();
  int expected = 0;
  for (size_t k = 0; k < std::size(items); ++k) {
    EXPECT_EQ(renderers[k]->isVisible(), items[k].drawn) << items[k].name;
    expected += items[k].drawn;
  }
  // Two items pass, and they count as two draw calls although they share mesh and material
  // settings.
  EXPECT_EQ(renderer().lastFrameStats().drawCalls, expected);
  renderers[0]->SetEnabled(false);
  StepFrame();
  EXPECT_EQ(renderer().lastFrameStats().drawCalls, expected - 1);
}

TEST_F(CameraTest, HigherDepthDrawsLaterAndTargetsFirst) {
  ASSERT_TRUE(UseGL());
  Camera* back = MakeCamera({0, 0, 0}, {0, 0, 1});
  Camera* front = MakeCamera({0, 0, 0}, {0, 0, 1});
  back->depth = -1;
  back->backgroundColor = Color(1, 0, 0, 1);
  front->depth = 5;
  front->backgroundColor = Color(0, 1, 0, 1);
  // Created first but drawn after `front` would be wrong: swap depths to prove the sort.
  StepFrame();
  Texture2D shot;
  ASSERT_TRUE(renderer().ReadScreen(shot));
  // Both cameras clear the whole screen, so the colour left is that of the camera drawn last:
  // green for depths -1 and 5, red once the first has depth 10.
  EXPECT_EQ(shot.GetPixel(10, 10), Color(0, 1, 0, 1));
  back->depth = 10;
  StepFrame();
  ASSERT_TRUE(renderer().ReadScreen(shot));
  EXPECT_EQ(shot.GetPixel(10, 10), Color(1, 0, 0, 1));

  // A camera drawing into a target is drawn before the screen cameras, whatever its depth, so
  // a screen object showing the target shows this frame's picture.
  auto rt = std::make_shared<RenderTexture>(32, 32, 24);
  SceneObject* probe = runtime().CreateObject("Probe");
  Camera* toTexture = probe->AddComponent<Camera>();
  // Sorted by depth alone this camera would come last, and the quad would be drawn before the
  // target has its picture.
  toTexture->depth = 100;
  toTexture->targetTexture = rt;
  toTexture->backgroundColor = Color(0, 0, 1, 1);
  auto shows = std::make_shared<Material>("Unlit");
  shows->SetTexture("_MainTex", rt);
  back->depth = 0;
  // Its depth of 5 is above the 0 just given to the other camera, so its green clear would cover
  // the quad.
  front->SetEnabled(false);
  // Steps back by one unit so that the quad at z = 0 is in front of the camera.
  back->transform()->SetPosition({0, 0, -1});
  MeshObject("Screen", PrimitiveMeshes::Quad(4, 4), shows, {0, 0, 0});
  StepFrame();
  ASSERT_TRUE(renderer().ReadScreen(shot));
  EXPECT_EQ(shot.GetPixel(shot.width() / 2, shot.height() / 2), Color(0, 0, 1, 1));
}

TEST_F(CameraTest, RenderOnDemandDrawsADisabledCameraIntoItsTarget) {
  ASSERT_TRUE(UseGL());
  auto rt = std::make_shared<RenderTexture>(64, 48, 32, RenderTextureFormat::ARGBFloat);
  SceneObject* o = runtime().CreateObject("PreviewCamera");
  o->transform().SetPosition({0, 0, -3});
  Camera* cam = o->AddComponent<Camera>();
  cam->backgroundColor = Color(0, 0, 0, 0);
  // Takes layer 1 only, which the yellow box is moved to below; the cyan one is left on its
  // default layer.
  cam->cullingMask = 1 << 1;
  cam->targetTexture = rt;
  SceneObject* shown = MeshObject("Shown", PrimitiveMeshes::Box(), Colored("Unlit", Color(1, 1, 0, 1)));
  shown->SetLayer(1);
  MeshObject("Hidden", PrimitiveMeshes::Box({5, 5, 0.1f}), Colored("Unlit", Color(0, 1, 1, 1)), {0, 0, 1});
  cam->SetEnabled(false);
  StepFrame();
  auto before = rt->ToTexture2D();
  EXPECT_EQ(before->GetPixel(32, 24), Color(0, 0, 0, 0)) << "a disabled camera does not draw by itself";
  // Draws at once, without another StepFrame, so the target can be read on the next line.
  cam->Render();
  auto after = rt->ToTexture2D();
  ASSERT_EQ(after->width(), 64);
  EXPECT_EQ(after->GetPixel(32, 24), Color(1, 1, 0, 1));
  EXPECT_EQ(after->GetPixel(1, 1), Color(0, 0, 0, 0)) << "cleared to transparent; the other layer stays out";
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(CameraTest, RenderScaleShrinksTheSceneButNotTheOverlay) {
  ASSERT_TRUE(UseGL());
  RenderPipelineSettings::active()->renderScale = 0.5f;
  MakeCamera({0, 0, -2}, {0, 0, 0})->backgroundColor = Color(0, 0, 0, 1);
  MeshObject("Quad", PrimitiveMeshes::Quad(1, 1), Colored("Unlit", Color(1, 1, 1, 1)));
  DrawList2D line;
  const Color c(1, 0, 0, 1);
  // A strip from x = 100 to 101 over the full 480 rows, made of two triangles that share the
  // corners 0 and 2.
  line.vertices = {{{100, 0}, {0, 0}, c}, {{101, 0}, {0, 0}, c}, {{101, 480}, {0, 0}, c}, {{100, 480}, {0, 0}, c}};
  line.indices = {0, 1, 2, 0, 2, 3};
  line.batches.push_back({nullptr, false, {}, 0, 6});
  // Must come before StepFrame, which draws the queue and leaves it empty.
  runtime().Module<Renderer2DQueue>().Submit(line);
  StepFrame();
  const FrameStats& st = renderer().lastFrameStats();
  EXPECT_EQ(st.outputWidth, 270);
  // Half of the 270 x 480 output, while Screen::width keeps reporting the full output size.
  EXPECT_EQ(st.sceneWidth, 135);
  EXPECT_EQ(st.sceneHeight, 240);
  EXPECT_EQ(Screen::width(), 270);
  Texture2D shot;
  ASSERT_TRUE(renderer().ReadScreen(shot));
  ASSERT_EQ(shot.width(), 270);
  // The one-pixel overlay line is exactly one pixel wide at full resolution.
  EXPECT_EQ(shot.GetPixel(100, 50), c);
  // Drawn at half size and enlarged, the line would spread into these neighbours.
  EXPECT_EQ(shot.GetPixel(99, 50), Color(0, 0, 0, 1));
  EXPECT_EQ(shot.GetPixel(101, 50), Color(0, 0, 0, 1));
  // The scaled-up scene has soft edges: some pixel across the quad's border is in between.
  Vector3 edge = Camera::main()->WorldToScreenPoint({0.5f, 0, 0});
  bool between = false;
  // Seven pixels centred on the projected right border, x = 0.5; a hard edge would show only
  // values near 0 or 1 there.
  for (int dx = -3; dx <= 3; ++dx) {
    Color p = shot.GetPixel(static_cast<int>(edge.x) + dx, static_cast<int>(edge.y));
    between |= p.r > 0.1f && p.r < 0.9f;
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(runtime().Module<Renderer2DQueue>().size(), 0u) << "the overlay queue empties every frame";
}

TEST_F(CameraTest, MultisamplingSmoothsEdges) {
  ASSERT_TRUE(UseGL());
  MakeCamera({0, 0, -2}, {0, 0, 0})->backgroundColor = Color(0, 0, 0, 1);
  SceneObject* quad = MeshObject("Quad", PrimitiveMeshes::Quad(1, 1), Colored("Unlit", Color(1, 1, 1, 1)));
  quad->transform().SetRotation(math::Euler({0, 0, 10}));  // slanted edges cover pixels partly
  // The same scene is drawn twice and only the sample count changes, so the difference in edge
  // pixels comes from multisampling.
  for (int samples : {1, 4}) {
    SCOPED_TRACE(samples);
    RenderPipelineSettings::active()->msaaSampleCount = samples;
    StepFrame();
    Texture2D shot;
    ASSERT_TRUE(renderer().ReadScreen(shot));
    int between = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        // With one sample a pixel is either quad or background. With four, an edge pixel can be
        // covered by a quarter, a half or three quarters, which falls between the limits.
        float r = shot.GetPixel(x, y).r;
        between += r > 0.05f && r < 0.95f;
      }
    if (samples == 1) EXPECT_EQ(between, 0);
    else EXPECT_GT(between, 100);
  }
}

}  // namespace
