// Preview pictures of templates: framing, the caches by template name, the ready flag and the
// picture itself drawn off screen through GL (only the copy, on a transparent background).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "game/effects/PreviewController.h"
#include "game/effects/PreviewImage.h"
#include "tests/support/AssetFolderFixture.h"
#include "tests/support/OffscreenWindow.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector3;

// Fixture with a small set of assets written for the test: two meshes, one unlit red material and
// three templates. The controller keeps its pictures, camera and ready flag in static members,
// which outlive a test, so the caches are reset on both sides of it.
class PreviewControllerTest : public testsupport::AssetFolderFixture {
 protected:
  void SetUp() override {
    AssetFolderFixture::SetUp();
    PreviewController::ResetCaches();
    // Without the variable the path is relative to the working directory. fs::copy throws when the
    // shaders folder is not found there, which fails the test during set-up.
    const fs::path shipped = std::getenv("SERPENT_ASSETS") ? std::getenv("SERPENT_ASSETS") : "assets";
    fs::copy(shipped / "shaders", saveDir() / "shaders", fs::copy_options::recursive);
    Write("meshes/cube.asset.json", R"({"type": "Mesh", "primitive": "box", "size": [1, 1, 1], "name": "Cube"})");
    Write("meshes/slab.asset.json", R"({"type": "Mesh", "primitive": "box", "size": [2, 0.5, 1], "name": "Slab"})");
    Write("materials/red.asset.json", R"({"type": "Material", "shader": "Unlit", "colors": {"_BaseColor": [1, 0, 0, 1]}})");
    Write("Crate.template.json", Template("Crate", "meshes/cube.asset.json", "[0, 0.5, 0]"));
    // Same template name as the file above but a different mesh, so a lookup by name can be told
    // from one by path or content.
    Write("other/Crate.template.json", Template("Crate", "meshes/slab.asset.json", "[0, 0, 0]"));
    Write("Slab.template.json", Template("Slab", "meshes/slab.asset.json", "[0, 0, 0]"));
  }
  void TearDown() override {
    PreviewController::ResetCaches();
    AssetFolderFixture::TearDown();
  }
  // A root with a child "Body" carrying the mesh at `offset`, and a grandchild that is not framed.
  static std::string Template(const std::string& name, const std::string& mesh, const std::string& offset) {
    // The arguments are pasted into the JSON unescaped: `offset` must be a complete array such as
    // "[0, 0.5, 0]", and the names may hold no quotes.
    return R"({"name": ")" + name + R"(", "children": [{"name": "Body", "transform": {"position": )" + offset +
           R"(}, "components": [{"type": "MeshFilter", "sharedMesh": ")" + mesh +
           R"("}, {"type": "MeshRenderer", "sharedMaterial": "materials/red.asset.json"}],
           "children": [{"name": "Deeper"}]}]})";
  }
  // Reports a failed load but still returns the null pointer, since ASSERT macros work only in
  // functions returning void. Callers assert on the result themselves.
  std::shared_ptr<engine::ObjectTemplate> Load(const std::string& path) {
    auto t = db->Load<engine::ObjectTemplate>(path);
    EXPECT_TRUE(t) << db->ErrorFor(path);
    return t;
  }
  // The bake comes with the next StepFrame, so a test can still fill previewPrefabs on the
  // returned component before stepping.
  PreviewController* Controller() {
    return engine::CreateObject("Previews")->AddComponent<PreviewController>();
  }
};

TEST_F(PreviewControllerTest, TheCameraFramesTheMeshFromItsAngleAndDistance) {
  // The expected distance is 1.6 times the box diagonal plus addDistance: for the unit cube 1.6 *
  // 1.732 = 2.77, or 4.27 with 1.5 added. A tilt of 30 degrees turns the forward vector to (0,
  // -sin 30, cos 30).
  struct Case {
    float angle, addDistance;
    Vector3 forward;
    float distance;
  } cases[] = {
      {0, 0, {0, 0, 1}, 1.6f * std::sqrt(3.0f)},  // 2.77 from the box centre
      {30, 0, {0, -0.5f, 0.8660254f}, 1.6f * std::sqrt(3.0f)},
      {0, 1.5f, {0, 0, 1}, 1.5f + 1.6f * std::sqrt(3.0f)},
  };
  auto crate = Load("Crate.template.json");
  ASSERT_TRUE(crate);
  Controller();
  StepFrame();  // the (empty) bake
  ASSERT_TRUE(PreviewController::isPreviewsReady);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // The cases share the template name "Crate", so a picture left in the cache would be returned
    // without the camera being placed again. The log is emptied too, or a line from an earlier
    // case would satisfy the check below.
    PreviewController::prefabPreview.clear();
    logLines.clear();
    auto target = PreviewController::GetOrCreatePreview({crate, c.angle, c.addDistance});
    ASSERT_TRUE(target);
    const engine::Transform* eye = PreviewController::cam->transform();
    // The root stands at the origin and the Body child is raised by 0.5. The centre in the log
    // line below is the mesh's own, hence zero.
    const Vector3 centre(0, 0.5f, 0);  // the body's box centre in the world
    const Vector3 f = eye->forward();
    EXPECT_NEAR(glm::distance(eye->position(), centre), c.distance, 1e-3f);
    EXPECT_NEAR(f.x, c.forward.x, 1e-4f);
    EXPECT_NEAR(f.y, c.forward.y, 1e-4f);
    EXPECT_NEAR(f.z, c.forward.z, 1e-4f);
    // From above and in front (towards -z) when tilted.
    if (c.angle > 0) {
      // At 30 degrees the eye is at y = 0.5 + 2.77 * 0.5 = 1.89 and z = -2.77 * 0.866 = -2.40.
      EXPECT_GT(eye->position().y, centre.y);
    }
    EXPECT_LT(eye->position().z, centre.z);
    // The 1.73 is sqrt(3), the diagonal of the 1 x 1 x 1 box that the distance is derived from.
    EXPECT_TRUE(Logged("Mesh [Cube] size z : 1.73 center: (0.00, 0.00, 0.00)"));
  }
  const engine::Camera& cam = *PreviewController::cam;
  EXPECT_EQ(cam.gameObject()->name(), "PreviewCamera");
  // Mask 2 is bit 1 alone, so objects on layer 0 are not drawn.
  EXPECT_EQ(cam.cullingMask, 2);
  EXPECT_EQ(cam.backgroundColor, engine::Color(0, 0, 0, 0));
  EXPECT_FALSE(cam.enabled());  // it draws only when asked
}

TEST_F(PreviewControllerTest, PicturesAreMadeOnceATemplateNameAndTheCopyGoesAtOnce) {
  auto crate = Load("Crate.template.json");
  auto otherCrate = Load("other/Crate.template.json");  // another file, the same name
  auto slab = Load("Slab.template.json");
  ASSERT_TRUE(crate && otherCrate && slab);
  PreviewController* controller = Controller();
  controller->previewPrefabs = {{crate, 0, 0}};
  StepFrame();
  // Checked with count first, because operator[] on the next line would insert an empty entry for
  // a missing name.
  ASSERT_EQ(PreviewController::prefabPreview.count("Crate"), 1u);
  auto baked = PreviewController::prefabPreview["Crate"];
  EXPECT_EQ(baked->name(), "Crate_texture");
  EXPECT_EQ(baked->width(), 512);
  EXPECT_EQ(baked->height(), 512);
  EXPECT_EQ(baked->depthBits(), 32);
  EXPECT_EQ(baked->format(), engine::RenderTextureFormat::ARGBFloat);

  // The other Crate holds the slab mesh, yet it gets the very same picture object, as the name
  // alone is the key.
  EXPECT_EQ(PreviewController::GetPreview(otherCrate), baked);
  auto slabPicture = PreviewController::GetPreview(slab);
  ASSERT_TRUE(slabPicture);
  EXPECT_NE(slabPicture, baked);
  // Crate and Slab; the second Crate file added no entry.
  EXPECT_EQ(PreviewController::prefabPreview.size(), 2u);
  // No frame has been stepped since the last picture was made, so a copy whose destruction was put
  // off to the end of the frame would still be listed here.
  for (engine::SceneObject* o : runtime().Objects())
    EXPECT_EQ(o->name().find("_preview"), std::string::npos) << o->name();

  // One CPU copy a picture; a new sprite over it every time.
  auto texture = PreviewController::ToTexture2D(baked);
  EXPECT_EQ(PreviewController::ToTexture2D(baked), texture);
  engine::Sprite sprite = PreviewController::ToSprite(baked);
  EXPECT_EQ(sprite.texture, texture);
  EXPECT_EQ(sprite.rect, engine::Vector4(0, 0, 512, 512));
  EXPECT_EQ(sprite.pivot, engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(sprite.pixelsPerUnit, 100);

  // What cannot be copied has no picture.
  logLines.clear();
  EXPECT_FALSE(PreviewController::GetPreview(nullptr));
  EXPECT_TRUE(Logged("Cant instantiate null"));
}

TEST_F(PreviewControllerTest, PicturesWaitForTheFirstBakeAndImagesShowThemTwoFramesOn) {
  auto crate = Load("Crate.template.json");
  ASSERT_TRUE(crate);
  Controller();
  EXPECT_FALSE(PreviewController::GetPreview(crate));  // the frame the controller was made in
  EXPECT_TRUE(Logged("Preview not ready yet, wait one frame"));

  engine::SceneObject* ui = engine::CreateObject("Preview image");
  auto* image = ui->AddComponent<engine::Image>();
  auto* preview = ui->AddComponent<PreviewImage>();
  preview->displayObject = crate;
  preview->image = image;
  // This frame runs the controller's first bake, and the image is still empty after it. The crate
  // is not in previewPrefabs, so its picture is made on request.
  StepFrame();
  EXPECT_FALSE(image->sprite);
  StepFrame();
  ASSERT_TRUE(image->sprite);
  // Equality of pointers works because ToTexture2D returns the same CPU copy for the same picture.
  EXPECT_EQ(image->sprite, PreviewController::ToTexture2D(PreviewController::prefabPreview["Crate"]));
  EXPECT_EQ(image->spriteRect, engine::Vector4(0, 0, 512, 512));
}

TEST_F(PreviewControllerTest, ThePictureShowsOnlyTheCopyOnTransparentBlack) {
  engine::Window* window = testsupport::OffscreenWindow(320, 240);
  ASSERT_NE(window, nullptr) << "no offscreen GL window";
  auto gl = std::make_unique<engine::GLBackend>(*window);
  ASSERT_TRUE(gl->ok());
  // The backend has to be in place before the StepFrame that bakes the picture, as the pixels are
  // read back from it.
  runtime().Module<engine::RenderSystem>().SetBackend(std::move(gl));
  // A green wall right behind the origin on the default layer: the preview camera must not see it.
  engine::SceneObject* wall = engine::CreateObject("Backdrop");
  // The wall is 20 x 20 and lies across the view: with the 20 degree tilt the central ray would
  // meet it near y = -0.6, so a camera that drew layer 0 would show green around the crate.
  wall->transform().SetPosition({0, 0, 3});
  wall->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box({20, 20, 0.2f}));
  auto green = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"));
  green->SetColor("_BaseColor", engine::Color(0, 1, 0, 1));
  wall->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(green);

  auto crate = Load("Crate.template.json");
  ASSERT_TRUE(crate);
  Controller()->previewPrefabs = {{crate, 20, 0}};
  StepFrame();
  auto texture = PreviewController::ToTexture2D(PreviewController::prefabPreview["Crate"]);
  ASSERT_TRUE(texture);
  // The camera aims at the box centre, so the middle pixel falls on the crate. Its material is
  // unlit, which keeps the red independent of any light.
  const engine::Color middle = texture->GetPixel(256, 256);
  EXPECT_GT(middle.r, 0.9f);
  EXPECT_LT(middle.g, 0.1f);
  EXPECT_GT(middle.a, 0.9f);
  int green_ = 0;
  // Every eighth pixel both ways, 64 x 64 samples; a comparison that holds adds 1 to the count.
  for (int y = 0; y < 512; y += 8)
    for (int x = 0; x < 512; x += 8) green_ += texture->GetPixel(x, y).g > 0.5f;
  EXPECT_EQ(green_, 0);
  // Outside the crate's outline the clear colour must come through exactly, alpha included.
  const engine::Color corner = texture->GetPixel(2, 2);
  EXPECT_EQ(corner, engine::Color(0, 0, 0, 0));
}

}  // namespace
