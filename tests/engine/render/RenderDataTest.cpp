// Render components and assets as level data: a template with a skinned tube, its material and
// mesh assets, a camera, a light and a particle system loads with every field; broken render
// assets are refused with the file and the place.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// The tests write JSON assets and templates into the save directory, load them through an
// AssetDatabase rooted there, and compare the outcome with what the text says. The first test
// follows one template through Load and Instantiate down to single component fields, so references
// between assets, and between objects of the template, must resolve on the way. The second feeds
// files that must fail, expecting a null result and then a matching text from ErrorFor. The
// database is the current one from the end of SetUp until TearDown clears it.
class RenderDataTest : public rendertest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Rooted at the directory that Write fills, so the relative paths in the JSON and those passed
    // to Load name the same files.
    db = std::make_unique<AssetDatabase>(saveDir());
    AssetDatabase::SetCurrent(db.get());
  }
  void TearDown() override {
    // The base teardown runs while the database is still alive and current. The current pointer is
    // cleared before reset(), so it never refers to a destroyed database.
    RenderFixture::TearDown();
    AssetDatabase::SetCurrent(nullptr);
    db.reset();
  }
  // Creates the parent directories first, because opening an output stream does not make them and
  // names such as "materials/snake.asset.json" need one.
  void Write(const std::string& path, const std::string& text) {
    auto full = saveDir() / path;
    std::filesystem::create_directories(full.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and a
    // Load right after it reads the full text. Binary mode keeps the bytes as given.
    std::ofstream(full, std::ios::binary) << text;
  }
  std::unique_ptr<AssetDatabase> db;
};

TEST_F(RenderDataTest, TemplateWithRenderComponentsLoads) {
  // SavePNG is called directly and not through Write, so its directory has to be made here.
  std::filesystem::create_directories(saveDir() / "textures");
  ASSERT_TRUE(Texture2D(2, 2).SavePNG((saveDir() / "textures/skin.png").string()));
  // "_W_SIZE" gives two numbers on purpose: the check below expects the other two components to
  // read as zero.
  Write("materials/snake.asset.json", R"({"type": "Material", "shader": "Lit",
      "colors": {"_BaseColor": [1, 0.5, 0, 1]}, "floats": {"_Glow": 2}, "vectors": {"_W_SIZE": [10, 10]},
      "textures": {"_MainTex": "textures/skin.png"}, "textureScales": {"_MainTex": [2, 1]},
      "keywords": ["_EMISSION"], "renderQueue": 2010})");
  Write("meshes/tube.asset.json", R"({"type": "Mesh", "primitive": "tubeSection", "radius": 0.4,
      "length": 1.2, "rings": 4, "segments": 8, "name": "SegmentTube"})");
  Write("targets/preview.asset.json", R"({"type": "RenderTexture", "width": 512, "height": 256, "depth": 32, "format": "ARGBFloat"})");
  // The bone references are relative to the object that holds the component: "." is the root
  // itself and "Bone" its child. That child appears later in the text than the reference to it, so
  // references must resolve against the whole built tree.
  Write("Segment.template.json", R"({"name": "Segment", "components": [
      {"type": "SkinnedMeshRenderer", "sharedMesh": "meshes/tube.asset.json", "sharedMaterial": "materials/snake.asset.json",
       "bones": [{"ref": "."}, {"ref": "Bone"}], "rootBone": {"ref": "Bone"}, "quality": "Bone4",
       "shadowCastingMode": "Off", "renderingLayerMask": 20},
      {"type": "Light", "lightType": "Directional", "shadows": "Soft", "intensity": 0.5},
      {"type": "ParticleSystem", "startLifetime": [1, 2], "startSpeed": 3, "rateOverTime": 0, "playOnAwake": false,
       "bursts": [{"time": 0.1, "count": 12}], "shapeType": "Sphere", "collision": true, "collidesWith": 5,
       "colorOverLifetime": true, "colorOverLifetimeColors": ["#FFFFFF", "#00000000"]}],
    "children": [{"name": "Bone"}, {"name": "Eye", "components": [
      {"type": "Camera", "fieldOfView": 30, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 0],
       "cullingMask": 2, "depth": 3, "targetTexture": "targets/preview.asset.json"}]}]})");
  // A failed load shows as null, and the reason is then printed from ErrorFor.
  auto tpl = db->Load<ObjectTemplate>("Segment.template.json");
  ASSERT_TRUE(tpl) << db->ErrorFor("Segment.template.json");
  SceneObject* root = db->Instantiate(*tpl, nullptr, nullptr, nullptr);
  ASSERT_NE(root, nullptr);

  auto* smr = root->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(smr, nullptr);
  ASSERT_TRUE(smr->sharedMesh());
  EXPECT_EQ(smr->sharedMesh()->name(), "SegmentTube");
  // Each of the 4 rings has 8 segments + 1 = 9 vertices, which makes 36.
  EXPECT_EQ(smr->sharedMesh()->vertexCount(), 4 * 9);
  ASSERT_EQ(smr->bones.size(), 2u);
  EXPECT_EQ(smr->bones[0].Get(), root);
  EXPECT_EQ(smr->bones[1]->name(), "Bone");
  EXPECT_EQ(smr->quality, SkinQuality::Bone4);
  EXPECT_EQ(smr->shadowCastingMode, ShadowCastingMode::Off);
  EXPECT_EQ(smr->renderingLayerMask, 20u);
  auto mat = smr->sharedMaterial();
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->shader()->name(), "Lit");
  EXPECT_EQ(mat->GetColor("_BaseColor"), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(mat->GetFloat("_Glow"), 2);
  EXPECT_EQ(mat->GetVector("_W_SIZE"), Vector4(10, 10, 0, 0));
  // The cast shows that the path became a real Texture2D, not just some non-null texture.
  EXPECT_TRUE(std::dynamic_pointer_cast<Texture2D>(mat->GetTexture("_MainTex")));
  EXPECT_EQ(mat->GetTextureScale("_MainTex"), Vector2(2, 1));
  EXPECT_TRUE(mat->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(mat->renderQueue(), 2010);

  auto* light = root->GetComponent<Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->shadows, LightShadows::Soft);
  EXPECT_FLOAT_EQ(light->intensity, 0.5f);

  auto* ps = root->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_FALSE(ps->isPlaying()) << "playOnAwake off was read before Awake";
  EXPECT_FLOAT_EQ(ps->main.startLifetime.min, 1);
  EXPECT_FLOAT_EQ(ps->main.startLifetime.max, 2);
  // "startSpeed" is the single number 3, while "startLifetime" is a pair whose ends land in min
  // and max.
  EXPECT_FLOAT_EQ(ps->main.startSpeed.min, 3);
  ASSERT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->emission.bursts[0].count, 12);
  EXPECT_EQ(ps->shape.shapeType, ParticleShapeType::Sphere);
  EXPECT_TRUE(ps->collision.enabled);
  EXPECT_EQ(ps->collision.collidesWith, 5);
  // Time 1 is the end of a particle's life, so the last listed colour, "#00000000", must come out.
  EXPECT_EQ(ps->colorOverLifetime.color.Evaluate(1), Color(0, 0, 0, 0));

  auto* cam = root->transform().Find("Eye")->gameObject()->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 30);
  EXPECT_EQ(cam->cullingMask, 2);
  EXPECT_FLOAT_EQ(cam->depth, 3);
  ASSERT_TRUE(cam->targetTexture);
  EXPECT_EQ(cam->targetTexture->width(), 512);
  EXPECT_EQ(cam->targetTexture->format(), RenderTextureFormat::ARGBFloat);
  EXPECT_EQ(cam->targetTexture->depthBits(), 32);
}

TEST_F(RenderDataTest, BrokenRenderAssetsAreRefusedWithFileAndPlace) {
  // One file that must fail: where to write it, its content, and a piece of text the error must
  // contain. A piece is enough, so a row can leave out wording it doesn't care about.
  struct Bad {
    const char* path;
    const char* text;
    const char* inError;
  };
  // Where a row checks the place, it is a slash-separated path into the JSON, as in
  // "/colors/_BaseColor". The image and the glTF file have no such inner place and report "/".
  const Bad cases[] = {
      {"m1.asset.json", R"({"type": "Material", "shader": "NoSuchShader"})", "m1.asset.json: /shader: no shader \"NoSuchShader\""},
      {"m2.asset.json", R"({"type": "Material", "shader": "Lit", "colors": {"_BaseColor": "red"}})", "m2.asset.json: /colors/_BaseColor"},
      {"m3.asset.json", R"({"type": "Material", "shader": "Lit", "textures": {"_MainTex": "textures/gone.png"}})", "gone.png"},
      {"mesh1.asset.json", R"({"type": "Mesh", "primitive": "torus"})", "mesh1.asset.json: /primitive: unknown primitive \"torus\""},
      {"mesh2.asset.json", R"({"type": "Mesh", "gltf": "models/none.glb"})", "mesh2.asset.json: /gltf: models/none.glb: file not found"},
      {"rt.asset.json", R"({"type": "RenderTexture", "width": 0, "height": 4})", "rt.asset.json: /width"},
      {"pic.png", "not a png", "pic.png: /: not an image"},
      {"model.gltf", "{", "model.gltf: /: not a readable glTF 2.0 file"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.path);
    Write(b.path, b.text);
    // Load comes first, since ErrorFor is asked about that attempt. Both checks are EXPECT, so one
    // failing row does not hide the rows after it.
    EXPECT_EQ(db->Load(b.path), nullptr);
    EXPECT_NE(db->ErrorFor(b.path).find(b.inError), std::string::npos) << db->ErrorFor(b.path);
  }
}

}  // namespace
