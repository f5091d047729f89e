/*
 * Turns GLSL text into a Shader: sources are read from files or passed in, and Parse scans them
 * for directive comments and material uniforms. Find also inlines includes and keeps each result
 * by name in a process-wide registry. That covers shaders that fell back to the error sources, so
 * a failed name is not read again until ClearCache. Compiling is left to the backend.
 */
#include "engine/render/Shader.h"

#include "engine/data/AssetDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The error shader is compiled from these, never from files, so a broken install still shows
// where something is missing. It skins like the lit shader so bent meshes keep their shape.
const char* kErrorVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 4) in vec4 a_BoneIndices;
layout(location = 5) in vec4 a_BoneWeights;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProjection;
uniform int u_Skinned;
uniform mat4 u_Bones[64];
void main() {
  vec4 world;
  float total = dot(a_BoneWeights, vec4(1.0));
  if (u_Skinned != 0 && total > 0.0) {
    mat4 skin = u_Bones[int(a_BoneIndices.x)] * a_BoneWeights.x + u_Bones[int(a_BoneIndices.y)] * a_BoneWeights.y +
                u_Bones[int(a_BoneIndices.z)] * a_BoneWeights.z + u_Bones[int(a_BoneIndices.w)] * a_BoneWeights.w;
    world = skin * vec4(a_Position, 1.0) / total;
    world.w = 1.0;
  } else {
    world = u_ObjectToWorld * vec4(a_Position, 1.0);
  }
  gl_Position = u_ViewProjection * world;
}
)";
// Parse reads the @cull line in this text as it would in a file, so the error shader shows from
// both sides.
const char* kErrorFragment = R"(#version 330 core
// @cull off
out vec4 o_Color;
void main() { o_Color = vec4(1.0, 0.0, 1.0, 1.0); }
)";

struct Registry {
  std::map<std::string, std::shared_ptr<Shader>> byName;
  std::string directory;
  bool directorySet = false;
};
// The function-local static is built on first use, so the registry is ready even for calls made
// during static initialisation.
Registry& R() {
  static Registry r;
  return r;
}

// False means the file could not be opened, and `out` is then untouched; an empty file gives true
// and an empty string.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Inlines `#include "X"` lines from the shader folder; a missing include is an error naming both
// files. Depth-limited against include cycles.
bool ResolveIncludes(std::string& src, const std::string& file, const std::string& dir, int depth, std::string& error) {
  static const std::regex inc(R"re(^[ \t]*#[ \t]*include[ \t]+"([^"]+)"[ \t]*$)re");
  std::istringstream in(src);
  std::ostringstream out;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::smatch m;
    if (std::regex_match(line, m, inc)) {
      // Names are resolved against the shader folder even inside a nested include, not against the
      // folder of the including file.
      std::string path = dir + "/" + m[1].str();
      std::string body;
      // Depth is 0 for the shader file itself, so a file that includes itself is expanded at
      // depths 0 to 8 and fails at depth 9.
      if (depth > 8 || !ReadFile(path, body)) {
        error = file + ":" + std::to_string(lineNo) + ": cannot include " + path;
        return false;
      }
      if (!ResolveIncludes(body, path, dir, depth + 1, error)) return false;
      out << body << "\n#line " << lineNo + 1 << "\n";
    } else {
      out << line << "\n";
    }
  }
  // Written only on success; after a failure the caller still has the unexpanded text.
  src = out.str();
  return true;
}

Vector4 ParseDefault(const std::string& init, ShaderPropertyType type) {
  static const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
  // "= vec4(1.0, 0.5, ...)": only what is inside the constructor's brackets is numbers.
  size_t open = init.find('(');
  // Without the cut, the 4 in "vec4" would be read as the first value.
  const std::string body = open == std::string::npos ? init : init.substr(open + 1);
  std::vector<float> values;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), number); it != std::sregex_iterator(); ++it)
    values.push_back(std::strtof(it->str().c_str(), nullptr));
  // vec4 / vec3 / vec2 / float literals; "vec4(1.0)" fills every component.
  if (values.empty()) return Vector4(0);
  // Must come before the single-value case, which would spread "= 0.5" over all four components.
  if (type == ShaderPropertyType::Float || type == ShaderPropertyType::Int) return Vector4(values[0], 0, 0, 0);
  if (values.size() == 1) return Vector4(values[0]);
  Vector4 v(0);
  // Components not given stay 0, so vec3(1.0, 0.5, 0.2) becomes (1, 0.5, 0.2, 0); values past the
  // fourth are dropped.
  for (size_t i = 0; i < values.size() && i < 4; ++i) v[static_cast<int>(i)] = values[i];
  return v;
}

}  // namespace

// Shaders already cached are unaffected; they are read from the new folder only after ClearCache.
void Shader::SetDirectory(const std::string& dir) {
  R().directory = dir;
  R().directorySet = true;
}

std::string Shader::Directory() {
  if (R().directorySet) return R().directory;
  // The game's assets folder, wherever the game was started from.
  if (AssetDatabase* db = AssetDatabase::Current()) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception, and the
    // search goes on to the environment variable.
    if (std::filesystem::is_directory(db->root() / "shaders", ec)) return (db->root() / "shaders").string();
  }
  const char* assets = std::getenv("SERPENT_ASSETS");
  return assets && *assets ? std::string(assets) + "/shaders" : std::string("assets/shaders");
}

// Shaders still held elsewhere live on, and the next Find of the same name makes a separate
// object.
void Shader::ClearCache() { R().byName.clear(); }

// One object for the whole run, kept outside the registry, so ClearCache does not drop it.
std::shared_ptr<Shader> Shader::ErrorShader() {
  static std::shared_ptr<Shader> error = [] {
    auto s = std::make_shared<Shader>();
    s->SetName("Error");
    s->vertexSource_ = kErrorVertex;
    s->fragmentSource_ = kErrorFragment;
    s->fallback_ = true;
    s->Parse();
    return s;
  }();
  return error;
}

// Neither cached nor searched for includes: each call makes a new shader, and the text must be
// complete.
std::shared_ptr<Shader> Shader::FromSource(const std::string& name, const std::string& vertex,
                                           const std::string& fragment) {
  auto s = std::make_shared<Shader>();
  s->SetName(name);
  s->vertexSource_ = vertex;
  s->fragmentSource_ = fragment;
  s->Parse();
  return s;
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  auto it = R().byName.find(name);
  if (it != R().byName.end()) return it->second;

  const std::string dir = Directory();
  auto s = std::make_shared<Shader>();
  s->SetName(name);
  s->vertexPath_ = dir + "/" + name + ".vert";
  s->fragmentPath_ = dir + "/" + name + ".frag";
  std::string error;
  bool ok = true;
  if (!ReadFile(s->vertexPath_, s->vertexSource_)) {
    error = "cannot read " + s->vertexPath_;
    ok = false;
  } else if (!ReadFile(s->fragmentPath_, s->fragmentSource_)) {
    error = "cannot read " + s->fragmentPath_;
    ok = false;
  } else {
    ok = ResolveIncludes(s->vertexSource_, s->vertexPath_, dir, 0, error) &&
         ResolveIncludes(s->fragmentSource_, s->fragmentPath_, dir, 0, error);
  }
  if (!ok) {
    Log::Error("Shader " + name + ": " + error + "; drawing with the error shader");
    // Both stages are replaced even if only one file failed, since the error vertex and fragment
    // sources belong together.
    s->vertexSource_ = kErrorVertex;
    s->fragmentSource_ = kErrorFragment;
    s->fallback_ = true;
  }
  s->SetAssetPath("shaders/" + name);
  // Comes after the swap to the error sources so that the properties match what is drawn. Their
  // uniforms all start with "u_", so a fallback shader has no material properties.
  s->Parse();
  R().byName[name] = s;
  return s;
}

// The pointer leads into properties_, so it must not outlive the shader.
const ShaderProperty* Shader::FindProperty(const std::string& name) const {
  for (auto& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

bool Shader::DeclaresKeyword(const std::string& keyword) const {
  for (auto& k : keywords_)
    if (k == keyword) return true;
  return false;
}

// Scans the vertex source first, then the fragment source. A state directive given in both ends
// with the fragment's value, keywords add up without duplicates, and a uniform declared in both
// keeps its vertex declaration.
void Shader::Parse() {
  properties_.clear();
  keywords_.clear();
  static const std::regex directive(R"(//[ \t]*@(\w+)[ \t]*([^\r\n]*))");
  static const std::regex uniform(
      R"(uniform[ \t]+(\w+)[ \t]+(\w+)[ \t]*(\[[^\]]*\])?[ \t]*(=[^;]*)?;[ \t]*(//[^\r\n]*)?)");
  std::set<std::string> seen;
  for (const std::string* src : {&vertexSource_, &fragmentSource_}) {
    for (auto it = std::sregex_iterator(src->begin(), src->end(), directive); it != std::sregex_iterator(); ++it) {
      std::string key = (*it)[1].str();
      std::istringstream words((*it)[2].str());
      std::string value;
      words >> value;
      if (key == "queue") {
        // Words other than these three go through atoi: 2500 sorts between opaque and transparent,
        // and a word that is not a number gives 0.
        if (value == "opaque") renderQueue_ = kQueueOpaque;
        else if (value == "transparent") renderQueue_ = kQueueTransparent;
        else if (value == "overlay") renderQueue_ = kQueueOverlay;
        else renderQueue_ = std::atoi(value.c_str());
      } else if (key == "blend") {
        blend_ = value == "alpha"           ? BlendMode::Alpha
                 : value == "additive"      ? BlendMode::Additive
                 : value == "premultiplied" ? BlendMode::Premultiplied
                                            : BlendMode::Opaque;
      } else if (key == "zwrite") {
        // Only "off" disables it; a missing or unknown word leaves it on. The ztest and shadows
        // directives work the same way.
        zWrite_ = value != "off";
      } else if (key == "ztest") {
        zTest_ = value != "off";
      } else if (key == "cull") {
        cull_ = value == "off" ? CullMode::Off : value == "front" ? CullMode::Front : CullMode::Back;
      } else if (key == "shadows") {
        castsShadows_ = value != "off";
      } else if (key == "keywords") {
        // The first word is already in `value`, so the body has to run once before another is
        // read.
        do {
          if (!value.empty() && !DeclaresKeyword(value)) keywords_.push_back(value);
        } while (words >> value);
      }
    }
    for (auto it = std::sregex_iterator(src->begin(), src->end(), uniform); it != std::sregex_iterator(); ++it) {
      std::string type = (*it)[1].str(), name = (*it)[2].str();
      // The insert comes last, so only names with a leading underscore are recorded as seen.
      if (name.empty() || name[0] != '_' || !seen.insert(name).second) continue;
      ShaderProperty p;
      p.name = name;
      // Types not listed here, such as vec2, vec3 and vec4, become Vector.
      if (type == "float") p.type = ShaderPropertyType::Float;
      else if (type == "int" || type == "bool") p.type = ShaderPropertyType::Int;
      else if (type == "mat4") p.type = ShaderPropertyType::Matrix;
      else if (type.rfind("sampler", 0) == 0) p.type = ShaderPropertyType::Texture;
      else p.type = ShaderPropertyType::Vector;
      if (p.type == ShaderPropertyType::Texture) {
        std::string comment = (*it)[5].str();
        // Looks for the word anywhere in the trailing comment. Black is opaque, clear has alpha 0,
        // and no comment means white.
        p.defaultValue = comment.find("black") != std::string::npos   ? Vector4(0, 0, 0, 1)
                         : comment.find("clear") != std::string::npos ? Vector4(0, 0, 0, 0)
                                                                      : Vector4(1, 1, 1, 1);
      } else {
        p.defaultValue = ParseDefault((*it)[4].str(), p.type);
      }
      properties_.push_back(p);
    }
  }
}

}  // namespace engine
