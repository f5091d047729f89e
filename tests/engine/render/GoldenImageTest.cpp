// The whole picture on the real GL path (offscreen): a lit tube skinned to two bones and bent
// between them, casting a shadow on a floor, under a UI canvas: an opaque image, a white image
// in a group at half opacity, and the text "LEVEL 1". Compared with the reference in golden/ within a small tolerance;
// a few pixels are also checked against what the scene must show, so a wrong reference cannot
// hide a wrong picture. SERPENT_UPDATE_GOLDEN=1 rewrites the reference (look at it first).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Renderer2DQueue.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/GoldenImage.h"

using namespace engine;

namespace {

const char* kGolden = SERPENT_SOURCE_DIR "/tests/engine/render/golden/skinned_bend.png";

// A UI rectangle anchored at the canvas's bottom left, in reference pixels (1080 x 1920).
SceneObject* UiRect(SceneObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
  SceneObject* o = Runtime::Current()->CreateObject(name, &parent->transform());
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return o;
}

float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

class GoldenImageTest : public rendertest::RenderFixture {
 protected:
  // Builds the scene; returns the tube renderer.
  SkinnedMeshRenderer* BuildScene() {
    RenderSettings::ambientLight = Color(0.25f, 0.27f, 0.32f, 1);
    Camera* cam = MakeCamera({0.3f, 2.8f, -6.2f}, {0.2f, 0.7f, 0});
    cam->fieldOfView = 50;
    cam->backgroundColor = Color(0.35f, 0.55f, 0.8f, 1);

    SceneObject* sun = runtime().CreateObject("Sun");
    sun->transform().SetRotation(math::Euler({55, -35, 0}));
    light = sun->AddComponent<Light>();
    light->shadows = LightShadows::Soft;
    light->intensity = 0.85f;

    MeshObject("Floor", PrimitiveMeshes::Plane(10, 10, 4), Colored("Lit", Color(0.55f, 0.62f, 0.5f, 1)));

    // The tube lies along world x (its local z), bones at its two ends.
    SceneObject* tube = runtime().CreateObject("Tube");
    tube->transform().SetPosition({0, 0.8f, 0});
    tube->transform().SetRotation(math::Euler({0, 90, 0}));
    boneA = runtime().CreateObject("BoneA");
    boneB = runtime().CreateObject("BoneB");
    boneA->transform().SetPosition(tube->transform().TransformPoint({0, 0, -0.6f}));
    boneB->transform().SetPosition(tube->transform().TransformPoint({0, 0, 0.6f}));
    boneA->transform().SetRotation(tube->transform().rotation());
    boneB->transform().SetRotation(tube->transform().rotation());

    auto mesh = PrimitiveMeshes::TubeSection(0.3f, 2.4f, 17, 20, true);
    for (const Vector3& v : mesh->vertices) {
      float t = std::clamp((v.z + 0.4f) / 0.8f, 0.0f, 1.0f);  // blend across the middle
      BoneWeight w;
      w.boneIndex = {0, 1, 0, 0};
      w.weight = {1 - t, t, 0, 0};
      mesh->boneWeights.push_back(w);
    }
    for (SceneObject* b : {boneA, boneB})
      mesh->bindposes.push_back(b->transform().worldToLocalMatrix() * tube->transform().localToWorldMatrix());
    mesh->MarkChanged();

    auto* smr = tube->AddComponent<SkinnedMeshRenderer>();
    smr->SetSharedMesh(mesh);
    smr->bones = {Ref<SceneObject>(boneA), Ref<SceneObject>(boneB)};
    smr->rootBone = boneA;
    smr->quality = SkinQuality::Bone4;
    auto mat = Colored("Lit", Color(0.9f, 0.35f, 0.2f, 1));
    mat->EnableKeyword("_EMISSION");
    mat->SetColor("_EmissionColor", Color(0.08f, 0.04f, 0, 1));
    smr->SetSharedMaterial(mat);

    // Bend: the far half swings up by 40 degrees about the joint's side axis.
    boneB->transform().SetRotation(math::AngleAxis(40, {0, 0, 1}) * boneB->transform().rotation());
    boneB->transform().SetPosition(boneA->transform().position() +
                                   math::AngleAxis(40, {0, 0, 1}) * (boneB->transform().position() - boneA->transform().position()));

    // The UI: the window is a quarter of the reference size, so 4 reference pixels make one.
    SceneObject* canvas = runtime().CreateObject("Canvas");
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<Canvas>();
    UiRect(canvas, "Panel", {64, 64}, {360, 200})->AddComponent<Image>()->color = Color(0.1f, 0.8f, 0.3f, 1);
    SceneObject* group = UiRect(canvas, "Group", {280, 160}, {440, 280});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    UiRect(group, "White", {0, 0}, {440, 280})->AddComponent<Image>()->color = Color(1, 1, 1, 1);
    auto* label = UiRect(canvas, "Label", {140, 1640}, {800, 200})->AddComponent<Text>();
    label->text = "LEVEL 1";
    label->fontSize = 120;
    label->fontStyle = Text::FontStyle::Bold;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Color(1, 1, 1, 1);
    return smr;
  }

  Light* light = nullptr;
  SceneObject* boneA = nullptr;
  SceneObject* boneB = nullptr;
};

TEST_F(GoldenImageTest, SkinnedShadowedMeshUnderOverlayMatchesReference) {
  ASSERT_TRUE(UseGL()) << "no offscreen OpenGL context";
  SkinnedMeshRenderer* tube = BuildScene();
  StepFrame();
  Texture2D shot;
  ASSERT_TRUE(renderer().ReadScreen(shot));
  ASSERT_EQ(shot.width(), 270);
  ASSERT_EQ(shot.height(), 480);
  EXPECT_EQ(errorCount(), 0);
  EXPECT_TRUE(tube->isVisible());

  Camera* cam = Camera::main();
  auto at = [&](const Vector3& world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // UI: opaque where only the first image is, half white over it where the group overlaps it.
  Color opaque = shot.GetPixel(30, 25), mixed = shot.GetPixel(90, 55);
  EXPECT_NEAR(opaque.r, 0.1f, 0.01f);
  EXPECT_NEAR(opaque.g, 0.8f, 0.01f);
  EXPECT_NEAR(mixed.r, 0.55f, 0.02f);
  EXPECT_NEAR(mixed.g, 0.9f, 0.02f);
  // The label: white glyph pixels in its band, none in the sky beside it.
  int white = 0;
  for (int y = 410; y < 460; ++y)
    for (int x = 35; x < 235; ++x) {
      Color c = shot.GetPixel(x, y);
      white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
    }
  EXPECT_GT(white, 300) << "no \"LEVEL 1\" drawn";

  // The bent half really moved: where the straight tube's far end was is no longer tube, and
  // the raised end shows the tube colour.
  Vector3 raisedTip = boneA->transform().position() + math::AngleAxis(40, {0, 0, 1}) * Vector3(1.5f, 0, 0);
  Color tip = at(raisedTip + Vector3(0, 0, -0.3f));
  EXPECT_GT(tip.r, tip.b + 0.2f) << "raised end not drawn where the bone put it";
  Color straightEnd = at(Vector3(1.0f, 0.8f, -0.31f));
  EXPECT_LT(straightEnd.r, straightEnd.b + 0.2f) << "far end still drawn unbent";

  // Shadow: the floor under the tube's middle along the light is darker than open floor.
  Vector3 dir = light->transform()->forward();
  Vector3 mid(0, 0.8f, 0);
  Vector3 shadowPoint = mid + dir * (-mid.y / dir.y);
  EXPECT_LT(Luma(at(shadowPoint)), Luma(at({0.3f, 0, -1.5f})) - 0.1f) << "no shadow under the tube";

  testsupport::ExpectMatchesGolden(shot, kGolden);
}

}  // namespace
