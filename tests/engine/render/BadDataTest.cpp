// Bad data never crashes and never hides: a shader that does not compile, a shader or texture
// file that is missing, a model file that is not glTF. Each gives an error naming the file and
// a visible stand-in (magenta, a box) on the real GL path.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/render/GltfImporter.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// Writes damaged files into the test's save folder, loads them through Shader, Texture2D or
// GltfImporter, then checks both the captured log and what is shown. Tests that look at the screen
// call UseGL first and draw through DrawQuadWith, which builds a camera and a quad and steps one
// frame. The shader directory outlives a single test: a test points it at its own folder before
// Shader::Find, and TearDown puts it back.
bool IsMagenta(const Color& c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; }

class BadDataTest : public rendertest::RenderFixture {
 protected:
  // Runs even when an ASSERT has ended the test body early, so a folder set by one test cannot
  // leak into the next.
  void TearDown() override {
    Shader::SetDirectory(std::string(SERPENT_SOURCE_DIR) + "/assets/shaders");
    RenderFixture::TearDown();
  }
  // Looks at error entries only, so a warning with the same text does not count.
  bool LoggedContaining(const std::string& part) const {
    for (auto& l : logLines)
      if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  // A quad filling the view, drawn with `material`; returns the centre pixel.
  Color DrawQuadWith(std::shared_ptr<Material> material) {
    Camera* cam = MakeCamera({0, 0, -1}, {0, 0, 0});
    // Black is not magenta, so a quad that was not drawn at all fails the colour check.
    cam->backgroundColor = Color(0, 0, 0, 1);
    MeshObject("Quad", PrimitiveMeshes::Quad(4, 4), std::move(material));
    StepFrame();
    Texture2D shot;
    // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a Color.
    EXPECT_TRUE(renderer().ReadScreen(shot));
    return shot.GetPixel(shot.width() / 2, shot.height() / 2);
  }
  void Write(const std::filesystem::path& p, const std::string& text) {
    // Binary mode writes the bytes unchanged, which the cut PNG and the .glb case depend on.
    std::ofstream out(p, std::ios::binary);
    out << text;
  }
};

TEST_F(BadDataTest, ShaderThatDoesNotCompileDrawsMagentaAndNamesItsFile) {
  ASSERT_TRUE(UseGL());
  auto dir = saveDir() / "shaders";
  std::filesystem::create_directories(dir);
  Write(dir / "Broken.vert",
        "#version 330 core\nlayout(location = 0) in vec3 a_Position;\nuniform mat4 u_ViewProjection;\n"
        "uniform mat4 u_ObjectToWorld;\nvoid main() { gl_Position = u_ViewProjection * u_ObjectToWorld * vec4(a_Position, 1.0); }\n");
  // Only this stage has a syntax error, so the logged path must be that of the .frag file.
  Write(dir / "Broken.frag", "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0) +; }\n");
  Shader::SetDirectory(dir.string());
  auto shader = Shader::Find("Broken");
  ASSERT_FALSE(shader->isFallback()) << "the files exist; only compiling fails";
  EXPECT_TRUE(IsMagenta(DrawQuadWith(std::make_shared<Material>(shader))));
  EXPECT_TRUE(shader->broken());
  EXPECT_TRUE(LoggedContaining((dir / "Broken.frag").string())) << "the error names the file";
  // Later frames keep the stand-in without repeating the error.
  int errors = errorCount();
  StepFrames(2);
  EXPECT_EQ(errorCount(), errors);
  Shader::ClearCache();
}

TEST_F(BadDataTest, MissingShaderFileNamesItAndDrawsMagenta) {
  ASSERT_TRUE(UseGL());
  auto shader = Shader::Find("NoSuchShader");
  EXPECT_TRUE(shader->isFallback());
  EXPECT_TRUE(LoggedContaining("NoSuchShader.vert"));
  EXPECT_TRUE(IsMagenta(DrawQuadWith(std::make_shared<Material>(shader))));
}

TEST_F(BadDataTest, MissingIncludeNamesBothFiles) {
  auto dir = saveDir() / "inc";
  std::filesystem::create_directories(dir);
  Write(dir / "Inc.vert", "#version 330 core\n#include \"Gone.glsl\"\nvoid main() {}\n");
  Write(dir / "Inc.frag", "#version 330 core\nvoid main() {}\n");
  Shader::SetDirectory(dir.string());
  EXPECT_TRUE(Shader::Find("Inc")->isFallback());
  EXPECT_TRUE(LoggedContaining((dir / "Inc.vert").string() + ":2"));
  EXPECT_TRUE(LoggedContaining("Gone.glsl"));
  Shader::ClearCache();
}

TEST_F(BadDataTest, MissingTextureNamesItAndShowsMagentaChecks) {
  ASSERT_TRUE(UseGL());
  const std::string path = (saveDir() / "nope.png").string();
  auto tex = Texture2D::Load(path);
  ASSERT_NE(tex, nullptr);
  EXPECT_TRUE(LoggedContaining(path));
  auto m = std::make_shared<Material>("Unlit");
  m->SetTexture("_MainTex", tex);
  // The quad shows the checks: magenta somewhere in the middle of the screen.
  Color c = DrawQuadWith(m);
  Texture2D shot;
  renderer().ReadScreen(shot);
  // The centre pixel alone may fall on the other colour of the checks, so the whole screen is
  // sampled at every 7th pixel: on a 270 x 480 screen that is 39 x 69 = 2691 samples.
  int magenta = 0;
  for (int y = 0; y < shot.height(); y += 7)
    for (int x = 0; x < shot.width(); x += 7) magenta += IsMagenta(shot.GetPixel(x, y));
  EXPECT_GT(magenta, 50);
  (void)c;
}

TEST_F(BadDataTest, AnImageCutAfterItsHeaderOpensAtItsSizeAndDecodesToChecksWithAnError) {
  // Only the header is read on loading; the pixels wait for their first use.
  const std::filesystem::path whole = saveDir() / "whole.png", cut = saveDir() / "cut.png";
  Texture2D source(32, 16);
  source.Fill(Color(0, 1, 0, 1));
  ASSERT_TRUE(source.SavePNG(whole.string()));
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 60u);
  // A PNG signature takes 8 bytes and the IHDR chunk 25, so 50 bytes hold the size and 17 bytes of
  // what follows.
  Write(cut, bytes.substr(0, 50));  // signature and the IHDR chunk, then the data stops
  std::string error;
  auto good = Texture2D::TryLoad(whole.string(), error);
  auto damaged = Texture2D::TryLoad(cut.string(), error);
  ASSERT_NE(good, nullptr);
  ASSERT_NE(damaged, nullptr) << error;
  EXPECT_EQ(damaged->width(), 32);
  EXPECT_EQ(damaged->height(), 16);
  EXPECT_EQ(errorCount(), 0) << "nothing decoded yet";
  EXPECT_EQ(good->GetPixel(3, 3), Color(0, 1, 0, 1));
  const std::string late = damaged->FinishLoading();
  EXPECT_NE(late.find("not an image this game can read"), std::string::npos) << late;
  EXPECT_TRUE(LoggedContaining(cut.string() + ": cannot decode"));
  EXPECT_TRUE(IsMagenta(damaged->GetPixel(0, 0))) << "it shows the missing-texture checks";
  EXPECT_EQ(damaged->pixels().size(), 32u * 16u * 4u);
  EXPECT_EQ(damaged->FinishLoading(), "") << "decoded once";
}

TEST_F(BadDataTest, FileThatIsNotGltfNamesItAndGivesABox) {
  struct Bad {
    const char* file;
    std::string content;
  };
  // The .glb text holds zero bytes, so its length of 8 is given; without it the string would end
  // after 5 bytes. An empty content means that no file is written.
  const Bad cases[] = {{"text.gltf", "this is not json"},
                       {"json.gltf", "{\"asset\": {\"version\": \"1.0\"}}"},
                       {"short.glb", std::string("glTF\x02\x00\x00\x00", 8)},
                       {"missing.gltf", ""}};
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.file);
    auto path = saveDir() / b.file;
    if (!b.content.empty()) Write(path, b.content);
    logLines.clear();
    auto mesh = GltfImporter::LoadMesh(path.string());
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->vertexCount(), 0) << "a stand-in mesh keeps the object visible";
    EXPECT_TRUE(LoggedContaining(path.string()));
    EXPECT_TRUE(GltfImporter::LoadMeshes(path.string()).empty());
  }
}

}  // namespace
