/*
 * Keeps property values by name on top of a shader and loads such materials from JSON. The vector
 * and float getters look for a value set here first and then for the shader's default. Setters for
 * values, textures, keywords and the shader raise the version through Touch, which a backend can
 * compare to notice a change. ReadMaterial fills a new material through those same setters, and a
 * static object registers it with the asset database.
 */
#include "engine/render/Material.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldCodec.h"

namespace engine {

Material::Material() : Material(Shader::Find("Lit")) {}

// A null shader is replaced by the error shader before the body reads its name.
Material::Material(std::shared_ptr<Shader> shader) : shader_(shader ? std::move(shader) : Shader::ErrorShader()) {
  SetName(shader_->name());
}

Material::Material(const std::string& shaderName) : Material(Shader::Find(shaderName)) {}

// Values are copied, so later edits to one material leave the other alone, but the textures
// themselves stay shared through their pointers.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader_);
  m->CopyPropertiesFrom(*this);
  m->SetName(name() + " (Instance)");
  return m;
}

// The name stays as it was. The version is raised, not copied: taking over the other's number
// could equal one a backend has already seen for this material.
void Material::CopyPropertiesFrom(const Material& other) {
  shader_ = other.shader_;
  vectors_ = other.vectors_;
  floats_ = other.floats_;
  textures_ = other.textures_;
  keywords_ = other.keywords_;
  renderQueue_ = other.renderQueue_;
  Touch();
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  shader_ = shader ? std::move(shader) : Shader::ErrorShader();
  Touch();
}

// A texture slot counts even when just its offset or scale has been set.
bool Material::HasProperty(const std::string& name) const {
  return (shader_ && shader_->HasProperty(name)) || vectors_.count(name) || floats_.count(name) ||
         textures_.count(name);
}

void Material::SetColor(const std::string& name, const Color& c) { SetVector(name, Vector4(c.r, c.g, c.b, c.a)); }

Color Material::GetColor(const std::string& name) const {
  Vector4 v = GetVector(name);
  return {v.x, v.y, v.z, v.w};
}

void Material::SetVector(const std::string& name, const Vector4& v) {
  vectors_[name] = v;
  Touch();
}

// A name that is neither set here nor declared by the shader gives zero, not an error.
Vector4 Material::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  if (it != vectors_.end()) return it->second;
  const ShaderProperty* p = shader_ ? shader_->FindProperty(name) : nullptr;
  return p ? p->defaultValue : Vector4(0);
}

void Material::SetFloat(const std::string& name, float v) {
  floats_[name] = v;
  Touch();
}

// Floats have a map of their own, so a value from SetFloat is not seen by GetVector. The shader
// keeps its default as a vector, whose x serves here.
float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  if (it != floats_.end()) return it->second;
  const ShaderProperty* p = shader_ ? shader_->FindProperty(name) : nullptr;
  return p ? p->defaultValue.x : 0.0f;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
  // The first access creates the slot with offset (0, 0) and scale (1, 1), so texture, offset and
  // scale can be set in any order. Setting a null texture keeps the slot and its placement.
  textures_[name].texture = std::move(texture);
  Touch();
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::SetTextureOffset(const std::string& name, const Vector2& offset) {
  textures_[name].offset = offset;
  Touch();
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2(0, 0) : it->second.offset;
}

void Material::SetTextureScale(const std::string& name, const Vector2& scale) {
  textures_[name].scale = scale;
  Touch();
}

Vector2 Material::GetTextureScale(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vector2(1, 1) : it->second.scale;
}

void Material::EnableKeyword(const std::string& keyword) {
  // The version moves only when the set really changes, so enabling a keyword again costs no
  // re-send.
  if (keywords_.insert(keyword).second) Touch();
}

void Material::DisableKeyword(const std::string& keyword) {
  if (keywords_.erase(keyword)) Touch();
}

bool Material::IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }

std::shared_ptr<Material> Material::ErrorMaterial() {
  // Built on the first call and then shared, so an edit to it shows wherever it is used.
  static std::shared_ptr<Material> m = [] {
    auto e = std::make_shared<Material>(Shader::ErrorShader());
    e->SetName("Error");
    return e;
  }();
  return m;
}


namespace {
// {"type": "Material", "shader": "Lit", "colors": {"_BaseColor": [1, 0.5, 0, 1]},
//  "floats": {...}, "vectors": {...}, "textures": {"_MainTex": "textures/a.png"},
//  "textureOffsets": {...}, "textureScales": {...}, "keywords": ["_EMISSION"], "renderQueue": 2000}
std::shared_ptr<Asset> ReadMaterial(const DataValue& root, LoadContext& ctx) {
  DataValue shaderName = root.Required("shader");
  auto shader = Shader::Find(shaderName.AsString());
  // A fallback shader is reported against the "shader" value, so that a misspelt name is traced to
  // its place in the data.
  if (shader->isFallback()) shaderName.Fail("no shader \"" + shaderName.AsString() + "\" in " + Shader::Directory());
  auto m = std::make_shared<Material>(shader);
  // Applies one optional group of properties: a missing group is skipped, and one that is not an
  // object is reported.
  auto each = [&](const char* key, auto&& apply) {
    DataValue group = root[key];
    if (group.isNull()) return;
    if (!group.isObject()) group.Expected("an object of property: value");
    for (const std::string& name : group.Keys()) apply(name, group[name]);
  };
  each("colors", [&](const std::string& n, const DataValue& v) { m->SetColor(n, detail::ReadColor(v)); });
  each("floats", [&](const std::string& n, const DataValue& v) { m->SetFloat(n, v.AsFloat()); });
  // Colours and vectors share one map, so a name given in both groups ends up with the value from
  // "vectors", which is read later.
  each("vectors", [&](const std::string& n, const DataValue& v) {
    // Zeroed first because the array may hold as few as 2 numbers.
    Vector4 vec(0);
    detail::ReadFloats(v, &vec.x, 2, 4, "an array of 2 to 4 numbers");
    m->SetVector(n, vec);
  });
  each("textures", [&](const std::string& n, const DataValue& v) {
    auto asset = ctx.LoadAsset(v, v.AsString());
    if (!asset) return;  // a damaged picture, already reported: the material goes without it
    auto tex = std::dynamic_pointer_cast<Texture>(asset);
    if (!tex) v.Fail("\"" + v.AsString() + "\" is not a texture");
    m->SetTexture(n, tex);
  });
  each("textureOffsets", [&](const std::string& n, const DataValue& v) {
    Vector2 o;
    detail::ReadFloats(v, &o.x, 2, 2, "an array of 2 numbers");
    m->SetTextureOffset(n, o);
  });
  each("textureScales", [&](const std::string& n, const DataValue& v) {
    Vector2 s;
    detail::ReadFloats(v, &s.x, 2, 2, "an array of 2 numbers");
    m->SetTextureScale(n, s);
  });
  DataValue keywords = root["keywords"];
  if (!keywords.isNull()) {
    if (!keywords.isArray()) keywords.Expected("an array of keywords");
    for (size_t i = 0; i < keywords.size(); ++i) m->EnableKeyword(keywords[i].AsString());
  }
  // Without this key the queue stays at -1 and the shader's own queue applies.
  if (root.Has("renderQueue")) m->SetRenderQueue(root["renderQueue"].AsInt());
  return m;
}
struct RegisterMaterialType {
  // Runs when the namespace-scope object below is constructed, so no explicit registration call is
  // needed.
  RegisterMaterialType() { AssetDatabase::RegisterJsonType("Material", ReadMaterial); }
} registerMaterialType;
}  // namespace

}  // namespace engine
