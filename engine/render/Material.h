// A material: a shader and the values of its properties (colours, floats, vectors, textures
// with offset and scale) and the keywords that pick the shader's variant. Materials loaded from
// data are shared; a renderer's `material()` gives it its own copy (see Renderer.h).
// Colours are linear RGBA; a colour and a vector of the same name are one slot, as shaders see
// them both as vec4.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Asset {
 public:
  Material();  // the "Lit" shader
  explicit Material(std::shared_ptr<Shader> shader);
  explicit Material(const std::string& shaderName);

  // A new material with the same shader, values and keywords (named "<name> (Instance)").
  std::shared_ptr<Material> Clone() const;
  // Takes every value and keyword of `other` (the shader too).
  void CopyPropertiesFrom(const Material& other);

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader);

  // The shader declares it, or a value of that name was set on this material.
  bool HasProperty(const std::string& name) const;

  void SetColor(const std::string& name, const Color& c);
  Color GetColor(const std::string& name) const;  // set value, else the shader's default
  void SetVector(const std::string& name, const Vector4& v);
  Vector4 GetVector(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  void SetInt(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
  int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(const std::string& name) const;
  // Offset and scale of a texture's coordinates, seen by shaders as vec4 <name>_ST
  // (scale.xy, offset.xy).
  void SetTextureOffset(const std::string& name, const Vector2& offset);
  Vector2 GetTextureOffset(const std::string& name) const;
  void SetTextureScale(const std::string& name, const Vector2& scale);
  Vector2 GetTextureScale(const std::string& name) const;

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;
  const std::set<std::string>& keywords() const { return keywords_; }

  // Draw order; -1 uses the shader's queue.
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (shader_ ? shader_->renderQueue() : 2000); }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Raw values for the backend (set values only; defaults come from the shader).
  const std::unordered_map<std::string, Vector4>& vectors() const { return vectors_; }
  const std::unordered_map<std::string, float>& floats() const { return floats_; }
  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
  };
  const std::unordered_map<std::string, TextureSlot>& textures() const { return textures_; }

  // Grows on every change, so a backend can skip re-sending unchanged values.
  uint64_t version() const { return version_; }

  // Magenta: what an object whose material is missing or broken looks like.
  static std::shared_ptr<Material> ErrorMaterial();

 private:
  void Touch() { ++version_; }

  std::shared_ptr<Shader> shader_;
  std::unordered_map<std::string, Vector4> vectors_;
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, TextureSlot> textures_;
  std::set<std::string> keywords_;
  int renderQueue_ = -1;
  uint64_t version_ = 1;
};

}  // namespace engine
