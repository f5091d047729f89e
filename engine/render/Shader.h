// A shader as data: GLSL 330 core sources read from assets/shaders/<name>.vert and <name>.frag
// (with `#include "File.glsl"` from the same folder), plus what the sources declare for the
// engine in directive comments:
//   // @queue opaque|transparent|overlay|<number>   draw order (2000, 3000, 4000)
//   // @blend opaque|alpha|additive|premultiplied
//   // @zwrite on|off        // @ztest on|off        // @cull back|front|off
//   // @keywords _A _B       keywords that select a compiled variant (`#define _A` on top)
//   // @shadows on|off       whether renderers with it are drawn into the shadow map
// Material properties are the uniforms whose names start with '_'; a default may follow as an
// initialiser (`uniform vec4 _BaseColor = vec4(1.0);`) and, for textures, a trailing comment
// `// default white|black|clear`. Uniforms without '_' are the renderer's own (matrices, light).
//
// Compilation is the backend's: a shader that fails to compile is marked broken, with the log
// naming the file, and its renderers draw with the magenta error shader instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };
enum class CullMode { Back, Front, Off };
enum class ShaderPropertyType { Float, Int, Vector, Matrix, Texture };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 defaultValue{0, 0, 0, 0};  // textures: the colour of the default texture
};

class Shader : public Asset {
 public:
  static constexpr int kQueueOpaque = 2000;
  static constexpr int kQueueTransparent = 3000;
  static constexpr int kQueueOverlay = 4000;

  // Loads (once, then cached by name) from the shader folder. A missing file logs an error naming
  // it and gives the error shader under the asked-for name.
  static std::shared_ptr<Shader> Find(const std::string& name);
  // A shader from source text (tests, generated shaders). Parses like Find.
  static std::shared_ptr<Shader> FromSource(const std::string& name, const std::string& vertex,
                                            const std::string& fragment);
  // Plain magenta, built into the engine so that it never fails to load.
  static std::shared_ptr<Shader> ErrorShader();
  // Folder of the shader files: the one set, else the current asset database's shaders/, else
  // $SERPENT_ASSETS/shaders, else assets/shaders.
  static void SetDirectory(const std::string& dir);
  static std::string Directory();
  static void ClearCache();

  const std::string& vertexSource() const { return vertexSource_; }
  const std::string& fragmentSource() const { return fragmentSource_; }
  // Files the sources came from (for error lines); empty for FromSource.
  const std::string& vertexPath() const { return vertexPath_; }
  const std::string& fragmentPath() const { return fragmentPath_; }

  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* FindProperty(const std::string& name) const;
  bool HasProperty(const std::string& name) const { return FindProperty(name) != nullptr; }
  const std::vector<std::string>& keywords() const { return keywords_; }
  bool DeclaresKeyword(const std::string& keyword) const;

  int renderQueue() const { return renderQueue_; }
  BlendMode blend() const { return blend_; }
  bool zWrite() const { return zWrite_; }
  bool zTest() const { return zTest_; }
  CullMode cull() const { return cull_; }
  bool castsShadows() const { return castsShadows_; }

  // The error shader itself, or a shader whose files could not be read.
  bool isFallback() const { return fallback_; }
  // Set by the backend when compiling failed; renderers then use the error shader.
  bool broken() const { return broken_; }
  void MarkBroken() { broken_ = true; }

 private:
  void Parse();

  std::string vertexSource_, fragmentSource_;
  std::string vertexPath_, fragmentPath_;
  std::vector<ShaderProperty> properties_;
  std::vector<std::string> keywords_;
  int renderQueue_ = kQueueOpaque;
  BlendMode blend_ = BlendMode::Opaque;
  bool zWrite_ = true;
  bool zTest_ = true;
  CullMode cull_ = CullMode::Back;
  bool castsShadows_ = true;
  bool fallback_ = false;
  bool broken_ = false;
};

}  // namespace engine
