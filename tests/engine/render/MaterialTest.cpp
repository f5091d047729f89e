// Materials and their shaders on the CPU side: a renderer's own material instance, values and
// defaults, keywords, and what a shader declares.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// These tests check values through the material, renderer and shader interfaces and draw no frame.
// The first two follow ownership: asking a component for its own material or mesh makes a private
// copy, while the shared object must stay untouched. The next two look at shaders, both the
// built-in ones found by name and one parsed from source text, whose declared defaults a new
// Material reads until a value is set. The last applies the same separation to an explicit Clone.
class MaterialTest : public rendertest::RenderFixture {};

TEST_F(MaterialTest, RendererMaterialIsItsOwnCopyMadeOnFirstAccess) {
  auto shared = Colored("Lit", Color(0.2f, 0.4f, 0.6f, 1));
  SceneObject* a = MeshObject("A", PrimitiveMeshes::Box(), shared);
  SceneObject* b = MeshObject("B", PrimitiveMeshes::Box(), shared);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();

  // The first call clones the shared material and puts the clone in the renderer, and later calls
  // return that same clone. Code that only wants to look should use sharedMaterial(), which makes
  // no copy.
  auto instance = ra->material();
  EXPECT_NE(instance, shared);
  EXPECT_EQ(ra->material(), instance) << "a second access must not copy again";
  EXPECT_EQ(ra->sharedMaterial(), instance) << "the instance is what the renderer draws with";
  instance->SetColor("_BaseColor", Color(1, 0, 0, 1));
  instance->EnableKeyword("_EMISSION");
  EXPECT_EQ(shared->GetColor("_BaseColor"), Color(0.2f, 0.4f, 0.6f, 1));
  EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
  // Renderer B never asked for its own instance, so it still holds the shared material.
  EXPECT_EQ(rb->sharedMaterial(), shared);

  // Giving the renderer a material hands over that material; the next access copies it.
  ra->SetSharedMaterial(shared);
  // If the renderer still took its material for a private copy after SetSharedMaterial, this would
  // return the shared one, and later edits would reach renderer B as well.
  EXPECT_NE(ra->material(), shared);
}

TEST_F(MaterialTest, MeshFilterMeshIsItsOwnCopy) {
  auto shared = PrimitiveMeshes::Box();
  SceneObject* o = MeshObject("A", shared, Colored("Lit", Color::White()));
  auto* mf = o->GetComponent<MeshFilter>();
  auto own = mf->mesh();
  EXPECT_NE(own, shared);
  EXPECT_EQ(mf->mesh(), own);
  // The copy has to include the vertex array itself. Two Mesh objects over one array would pass
  // the pointer check above and fail here.
  own->vertices[0] = Vector3(9);
  EXPECT_NE(shared->vertices[0], Vector3(9));
}

TEST_F(MaterialTest, LitShaderOffersWhatTheGameUses) {
  auto lit = Shader::Find("Lit");
  ASSERT_FALSE(lit->isFallback());
  for (const char* p : {"_BaseColor", "_EmissionColor", "_MainTex", "_RT_PAINT", "_W_OFFSET", "_W_SIZE"})
    EXPECT_TRUE(lit->HasProperty(p)) << p;
  EXPECT_TRUE(lit->DeclaresKeyword("_EMISSION"));
  // Guards against a HasProperty that says yes to everything, which would make the loop above
  // pass.
  EXPECT_FALSE(lit->HasProperty("_NotThere"));
  Material m(lit);
  EXPECT_EQ(m.GetColor("_BaseColor"), Color(1, 1, 1, 1)) << "unset values read the shader's default";
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(0, 0, 0, 1));
  for (const char* s : {"Unlit", "Particle", "UI", "Blit", "PaintBrush", "ShadowCaster"}) EXPECT_FALSE(Shader::Find(s)->isFallback()) << s;
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(MaterialTest, ShaderDirectivesAndPropertiesAreParsed) {
  // Properties are gathered from both stages: _Wobble from the first source, _Tint and _Mask from
  // the second. A uniform's initialiser gives its default. GLSL samplers cannot have one, so the
  // texture default is read from the comment after the declaration. Render state and keywords come
  // from the @ lines, which GLSL itself ignores as comments.
  auto s = Shader::FromSource("Test",
                              "#version 330 core\nuniform mat4 u_ObjectToWorld;\nuniform float _Wobble = 0.25;\nvoid main(){}\n",
                              "#version 330 core\n// @queue transparent\n// @blend additive\n// @zwrite off\n// @cull off\n"
                              "// @keywords _A _B\nuniform vec4 _Tint = vec4(0.5, 0.25, 1.0, 1.0);\n"
                              "uniform sampler2D _Mask; // default black\nout vec4 o;\nvoid main(){ o = _Tint; }\n");
  EXPECT_EQ(s->renderQueue(), Shader::kQueueTransparent);
  EXPECT_EQ(s->blend(), BlendMode::Additive);
  EXPECT_FALSE(s->zWrite());
  EXPECT_EQ(s->cull(), CullMode::Off);
  EXPECT_EQ(s->keywords(), (std::vector<std::string>{"_A", "_B"}));
  EXPECT_FALSE(s->HasProperty("u_ObjectToWorld")) << "engine uniforms are not material properties";
  ASSERT_TRUE(s->HasProperty("_Mask"));
  EXPECT_EQ(s->FindProperty("_Mask")->type, ShaderPropertyType::Texture);
  // A texture default is kept as a colour, here opaque black.
  EXPECT_EQ(s->FindProperty("_Mask")->defaultValue, Vector4(0, 0, 0, 1));
  Material m(s);
  EXPECT_FLOAT_EQ(m.GetFloat("_Wobble"), 0.25f);
  EXPECT_EQ(m.GetColor("_Tint"), Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(m.renderQueue(), Shader::kQueueTransparent);
  // A queue set on the material takes precedence over the one its shader declares.
  m.SetRenderQueue(2100);
  EXPECT_EQ(m.renderQueue(), 2100);
  EXPECT_FALSE(m.HasProperty("_Extra"));
  m.SetFloat("_Extra", 2);
  EXPECT_TRUE(m.HasProperty("_Extra")) << "a value set on the material counts as a property";
}

TEST_F(MaterialTest, CloneCopiesEverythingAndStaysApart) {
  Material m(Shader::Find("Lit"));
  auto tex = std::make_shared<Texture2D>(2, 2);
  m.SetColor("_BaseColor", Color(0.1f, 0.2f, 0.3f, 0.4f));
  m.SetFloat("_Alpha", 0.7f);
  m.SetTexture("_MainTex", tex);
  m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
  m.SetTextureScale("_MainTex", {2, 3});
  m.EnableKeyword("_EMISSION");
  auto c = m.Clone();
  EXPECT_EQ(c->GetColor("_BaseColor"), m.GetColor("_BaseColor"));
  EXPECT_EQ(c->GetFloat("_Alpha"), 0.7f);
  // The texture is shared by pointer and not duplicated, unlike the values and keywords, which
  // become separate.
  EXPECT_EQ(c->GetTexture("_MainTex"), tex);
  EXPECT_EQ(c->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(c->GetTextureScale("_MainTex"), Vector2(2, 3));
  EXPECT_TRUE(c->IsKeywordEnabled("_EMISSION"));
  c->DisableKeyword("_EMISSION");
  c->SetColor("_BaseColor", Color::Black());
  EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m.GetColor("_BaseColor"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  // The keyword is still on here because only the clone's was turned off. The version marks
  // changes, so a call that changes nothing must leave it alone.
  uint64_t v = m.version();
  m.EnableKeyword("_EMISSION");  // already on: nothing changes
  EXPECT_EQ(m.version(), v);
}

}  // namespace
