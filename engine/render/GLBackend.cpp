/*
 * Draws the engine's frames through OpenGL. Meshes, textures, render targets and shader variants
 * go to the GPU on first use, stay in caches keyed by instance ID, and are dropped once their
 * asset is gone. A frame runs from BeginFrame through RenderView for each camera to EndScene,
 * which brings the scene to window size; DrawOverlay then adds the UI and EndFrame copies the
 * result to the window. Blit, Copy and ReadPixels work on the same surfaces and targets. If the
 * constructor finds no usable context, ok stays false and the drawing methods do no GL work.
 */
#include "engine/render/GLBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Window.h"

namespace engine {

namespace {

constexpr int kShadowUnit = 15;
// This count, the attribute sizes in MeshFor and the quad in InitStatic describe one layout and
// must change together.
constexpr int kFloatsPerVertex = 22;  // position 3, normal 3, uv0 2, colour 4, bones 4, weights 4, uv1 2

// GPU copy of one mesh. version tells which state of the mesh was uploaded, and handle is shared
// so that Sweep can still ask about the mesh after it is gone.
struct GLMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t version = 0;
  int uploads = 0;
  std::shared_ptr<ObjectHandle> handle;
};

// filter and wrap remember what was last set on the GL texture, so a changed sampler setting is
// applied without uploading the pixels again.
struct GLTex {
  GLuint id = 0;
  uint64_t version = 0;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Repeat;
  std::shared_ptr<ObjectHandle> handle;
};

// GPU side of a render texture. Materials, copies and read-backs use color and fbo; with more than
// one sample, views draw into msFbo and the picture reaches color only through Resolve.
struct GLTarget {
  GLuint fbo = 0, color = 0, depth = 0;        // resolved, sampled
  GLuint msFbo = 0, msColor = 0, msDepth = 0;  // multisampled, drawn into
  int width = 0, height = 0, depthBits = 0, samples = 1;
  RenderTextureFormat format = RenderTextureFormat::ARGB32;
  bool srgb = false;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  std::shared_ptr<ObjectHandle> handle;
  GLuint drawFbo() const { return msFbo ? msFbo : fbo; }
};

// A uniform fed from the material. Its name and type are read back from the linked program, and
// def is sent when the material holds no value for it.
struct MatUniform {
  std::string name;
  GLint location = -1;
  GLenum type = 0;
  GLint size = 1;
  bool isST = false;
  std::string texName;  // for _ST uniforms
  Vector4 def{0};
};

// unit is fixed when the program is linked, so ApplyMaterial only has to bind a texture there. def
// picks the solid texture for an empty slot.
struct SamplerSlot {
  std::string name;
  GLint location = -1;
  int unit = 0;
  Vector4 def{1};
};

// One compiled variant of a shader. A failed variant stays in the cache with ok false, so asking
// for it again neither compiles it nor logs the error a second time.
struct GLProgram {
  GLuint id = 0;
  bool ok = false;
  std::shared_ptr<ObjectHandle> handle;
  std::vector<MatUniform> uniforms;
  std::vector<SamplerSlot> samplers;
  // -1 means the linked program does not use the uniform. GL ignores writes to location -1, so the
  // setters below mostly need no test.
  GLint objectToWorld = -1, normalMatrix = -1, viewProjection = -1, skinned = -1, skinBones = -1, boneCount = -1,
        bones = -1, cameraPosition = -1, lightDirection = -1, lightColor = -1, ambient = -1, shadowsOn = -1,
        receiveShadows = -1, shadowMatrix = -1, shadowMap = -1, shadowStrength = -1, shadowBias = -1,
        shadowNormalBias = -1, shadowTexel = -1, fogMode = -1, fogColor = -1, fogParams = -1, time = -1;
  // The Impl::viewStamp whose view uniforms this program holds. That counter starts at 0 and goes
  // up, so -1 matches no view.
  long viewStamp = -1;
};

// ARGB32 leaves the switch for the last line, the one place where srgb counts; the other listed
// formats ignore it.
GLenum ColorFormat(RenderTextureFormat f, bool srgb) {
  switch (f) {
    case RenderTextureFormat::ARGBHalf: return GL_RGBA16F;
    case RenderTextureFormat::ARGBFloat: return GL_RGBA32F;
    case RenderTextureFormat::ARGB4444: return GL_RGBA4;
    case RenderTextureFormat::ARGB2101010: return GL_RGB10_A2;
    case RenderTextureFormat::ARGB32: break;
  }
  return srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
}

// Up to 16 bits gives a 16-bit buffer, 17 to 31 gives 24 bits, and 32 or more gives a
// floating-point one.
GLenum DepthFormat(int bits) { return bits >= 32 ? GL_DEPTH_COMPONENT32F : bits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16; }

// Leaves tex bound to the active unit, so callers that may run in the middle of a draw hold a
// KeepBoundTexture. The minification filter must be set for every new texture: GL's default
// expects mipmaps, and without them the texture would be incomplete.
void ApplySampling(GLuint tex, FilterMode filter, WrapMode wrap) {
  glBindTexture(GL_TEXTURE_2D, tex);
  GLint f = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  GLint w = wrap == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

// Uploads and sampler changes bind the texture they work on to the active unit. A texture first
// met while a material's samplers are being bound would land on the unit of the sampler before
// it (a brush copied over the whole paint layer it is stamped into): put back what was there.
class KeepBoundTexture {
 public:
  // Reads the binding of the unit active now, while the destructor writes to the unit active then.
  // The active unit must therefore not change during its lifetime.
  KeepBoundTexture() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_); }
  ~KeepBoundTexture() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound_)); }
  KeepBoundTexture(const KeepBoundTexture&) = delete;
  KeepBoundTexture& operator=(const KeepBoundTexture&) = delete;

 private:
  GLint bound_ = 0;
};

GLuint SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  GLuint t = 0;
  glGenTextures(1, &t);
  const uint8_t px[4] = {r, g, b, a};
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  ApplySampling(t, FilterMode::Point, WrapMode::Repeat);
  return t;
}

// A plain framebuffer of one colour texture (and an optional depth buffer).
struct Surface {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0, samples = 0;
  GLuint colorRb = 0;  // multisampled colour
  // Skips names that are zero and sets every field back to its default, so it can run on an empty
  // surface, and EnsureSurface sees the result as one still to be built.
  void Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (colorRb) glDeleteRenderbuffers(1, &colorRb);
    *this = {};
  }
};

}  // namespace

struct GLBackend::Impl {
  Window& window;
  bool ok = false;
  int maxSamples = 1;
  std::string rendererName;
  int sceneSamples = 1;

  // An unordered_map does not move its elements when it grows, so the pointers and references that
  // the lookups return stay good until that entry is erased.
  std::unordered_map<int, GLMesh> meshes;
  std::unordered_map<int, GLTex> textures;
  std::unordered_map<int, GLTarget> targets;
  // Keyed by shader ID plus the declared keywords in use, so one shader can have several entries.
  std::unordered_map<std::string, GLProgram> programs;

  // A frame passes through these in order: cameras draw into sceneMs, EndScene resolves it into
  // sceneResolved and scales that into output, and the UI is drawn over output.
  Surface sceneMs, sceneResolved, output;
  GLuint shadowFbo = 0, shadowTex = 0, dummyShadow = 0;
  int shadowSize = 0;
  // One-texel textures for empty sampler slots; TextureForSlot chooses among them.
  GLuint white = 0, black = 0, clear = 0;
  GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  std::shared_ptr<Texture2D> whiteTexture2D;

  long viewStamp = 0;
  long frame = 0;
  bool sceneDrawn = false;
  FrameStats* stats = nullptr;
  GLuint currentProgram = 0;
  // Material of the previous draw: its values and texture units are still in place.
  GLuint lastDrawProgram = 0;
  // Only compared with the next item's pointer, never followed, so it may outlive the material it
  // points to.
  const Material* lastDrawMaterial = nullptr;
  uint64_t lastDrawMaterialVersion = 0;

  // Render state, cached to skip redundant calls.
  int blend = -1, depthTest = -1, depthWrite = -1, cull = -1, frontCW = -1;

  explicit Impl(Window& w) : window(w) {}

  // Issues GL calls only for states that differ from the cached ones. Code that changes one of
  // them directly must update or reset the cache; otherwise a later call here is skipped while GL
  // holds something else.
  void SetState(BlendMode b, bool ztest, bool zwrite, CullMode c, bool mirrored) {
    int bi = static_cast<int>(b);
    if (bi != blend) {
      blend = bi;
      if (b == BlendMode::Opaque) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        // Alpha of the target accumulates coverage the usual way for every mode.
        if (b == BlendMode::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else if (b == BlendMode::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
    }
    if (static_cast<int>(ztest) != depthTest) {
      depthTest = ztest;
      if (ztest) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
    }
    if (static_cast<int>(zwrite) != depthWrite) {
      depthWrite = zwrite;
      glDepthMask(zwrite ? GL_TRUE : GL_FALSE);
    }
    int ci = static_cast<int>(c);
    if (ci != cull) {
      cull = ci;
      if (c == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(c == CullMode::Back ? GL_BACK : GL_FRONT);
      }
    }
    // Our view matrix mirrors z (cameras look along +z), which turns fronts clockwise on screen;
    // a mirroring object transform turns them back.
    int cw = mirrored ? 0 : 1;
    if (cw != frontCW) {
      frontCW = cw;
      glFrontFace(cw ? GL_CW : GL_CCW);
    }
  }

  // -1 equals no real state and 0 no real program, so the next SetState, Use and Draw send
  // everything again.
  void ResetStateCache() {
    blend = depthTest = depthWrite = cull = frontCW = -1;
    currentProgram = 0;
    lastDrawProgram = 0;
    lastDrawMaterial = nullptr;
  }

  // ---- meshes ----
  GLMesh* MeshFor(const Mesh& m) {
    // operator[] makes an empty entry for a mesh not met before; its zero vao is what marks it as
    // still without buffers.
    GLMesh& g = meshes[m.GetInstanceID()];
    if (g.vao && g.version == m.version()) return &g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      // The vertex array records the attribute pointers and the index buffer bound while it is
      // current, so it has to be bound before the rest of this block.
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      const GLsizei stride = kFloatsPerVertex * sizeof(float);
      const int sizes[7] = {3, 3, 2, 4, 4, 4, 2};
      size_t offset = 0;
      for (int a = 0; a < 7; ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        // With 4-byte floats the seven attributes start at bytes 0, 12, 24, 32, 48, 64 and 80, and
        // the stride is 22 * 4 = 88.
        glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[a]) * sizeof(float);
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      g.handle = m.Handle();
    }
    const size_t n = m.vertices.size();
    std::vector<float> data(n * kFloatsPerVertex);
    // An attribute array counts only if it has one entry per vertex. A shorter or longer one is
    // treated as absent and replaced by a default: normal up, white, zero UVs, or no bone weights.
    const bool hasN = m.normals.size() == n, hasC = m.colors.size() == n, hasW = m.boneWeights.size() == n;
    const bool hasUv0 = m.uv[0].size() == n, hasUv1 = m.uv[1].size() == n;
    for (size_t i = 0; i < n; ++i) {
      float* v = &data[i * kFloatsPerVertex];
      const Vector3& p = m.vertices[i];
      Vector3 nn = hasN ? m.normals[i] : Vector3(0, 1, 0);
      Vector2 t0 = hasUv0 ? m.uv[0][i] : Vector2(0), t1 = hasUv1 ? m.uv[1][i] : Vector2(0);
      Color c = hasC ? m.colors[i] : Color::White();
      v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = nn.x, v[4] = nn.y, v[5] = nn.z, v[6] = t0.x, v[7] = t0.y;
      v[8] = c.r, v[9] = c.g, v[10] = c.b, v[11] = c.a;
      for (int k = 0; k < 4; ++k) {
        // Negative bone indices become 0, since the shader would use them to index its bone array.
        v[12 + k] = hasW ? static_cast<float>(std::max(0, m.boneWeights[i].boneIndex[static_cast<size_t>(k)])) : 0.0f;
        v[16 + k] = hasW ? m.boneWeights[i].weight[static_cast<size_t>(k)] : 0.0f;
      }
      v[20] = t1.x, v[21] = t1.y;
    }
    std::vector<uint32_t> idx;
    idx.reserve(m.triangles.size());
    bool bad = false;
    // Takes whole triangles only: 7 indices give two triangles and the last index is dropped.
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        int t = m.triangles[i + static_cast<size_t>(k)];
        // An index outside the vertices would make the GPU read past the vertex buffer; with 4
        // vertices, an index of 7 or -1 is replaced by 0.
        if (t < 0 || static_cast<size_t>(t) >= n) {
          bad = true;
          t = 0;
        }
        idx.push_back(static_cast<uint32_t>(t));
      }
    // Reported on the first upload only, so a mesh rebuilt every frame does not fill the log.
    if (bad && g.uploads == 0) Log::Error("Mesh " + m.name() + ": triangle indices past its vertices, drawn as degenerate");
    // Meshes rebuilt every frame (particles, trails) get buffers meant for it.
    GLenum usage = g.uploads > 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The index buffer binding belongs to the bound vertex array. Without this line the binding
    // below would change the index buffer of whichever array was bound before.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), usage);
    g.indexCount = static_cast<GLsizei>(idx.size());
    g.version = m.version();
    // Raised after usage is chosen: the first two uploads are GL_STATIC_DRAW, and from the third
    // on, with uploads at 2 or more, they are GL_DYNAMIC_DRAW.
    ++g.uploads;
    return &g;
  }

  // ---- textures ----
  GLuint TextureFor(const Texture2D& t) {
    GLTex& g = textures[t.GetInstanceID()];
    if (!g.id) {
      glGenTextures(1, &g.id);
      g.handle = t.Handle();
      g.version = 0;
    }
    if (g.version != t.version()) {
      // The upload runs while ApplyMaterial or DrawOverlay is binding textures, so the unit's
      // binding must come back afterwards.
      KeepBoundTexture keep;
      glBindTexture(GL_TEXTURE_2D, g.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // glTexImage2D reads width * height * 4 bytes from the pointer, so 64 x 64 needs 16384. With
      // fewer pixels, or an empty size, a single white texel goes up instead.
      if (t.width() > 0 && t.height() > 0 && t.pixels().size() >= static_cast<size_t>(t.width() * t.height() * 4)) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
      } else {
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
      }
      // Stored for the white texel too, so the upload is not tried again until the texture's
      // version changes.
      g.version = t.version();
      g.filter = t.filterMode;
      g.wrap = t.wrapMode;
      ApplySampling(g.id, g.filter, g.wrap);
    } else if (g.filter != t.filterMode || g.wrap != t.wrapMode) {
      KeepBoundTexture keep;
      g.filter = t.filterMode;
      g.wrap = t.wrapMode;
      ApplySampling(g.id, g.filter, g.wrap);
    }
    return g.id;
  }

  // ---- render targets ----
  void FreeTarget(GLTarget& g) {
    if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
    if (g.msFbo) glDeleteFramebuffers(1, &g.msFbo);
    if (g.color) glDeleteTextures(1, &g.color);
    if (g.depth) glDeleteRenderbuffers(1, &g.depth);
    if (g.msColor) glDeleteRenderbuffers(1, &g.msColor);
    if (g.msDepth) glDeleteRenderbuffers(1, &g.msDepth);
    g = {};
  }

  GLTarget* TargetFor(const RenderTexture& rt) {
    GLTarget& g = targets[rt.GetInstanceID()];
    // A request for 8 samples on a GPU that offers 4 becomes 4. The clamped number is what gets
    // stored and compared; comparing the request itself would rebuild such a target on every call.
    int samples = std::clamp(rt.antiAliasing, 1, maxSamples);
    if (g.fbo && g.width == rt.width() && g.height == rt.height() && g.depthBits == rt.depthBits() &&
        g.format == rt.format() && g.srgb == rt.sRGB && g.samples == samples) {
      if (g.filter != rt.filterMode || g.wrap != rt.wrapMode) {
        KeepBoundTexture keep;
        g.filter = rt.filterMode;
        g.wrap = rt.wrapMode;
        ApplySampling(g.color, g.filter, g.wrap);
      }
      return &g;
    }
    // Made in the middle of a draw (a material samples a target not yet on the GPU): keep the
    // caller's framebuffers bound.
    KeepBoundTexture keep;
    GLint prevDraw = 0, prevRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    // A change of size, depth, format, sRGB or samples ends up here: the old buffers are freed and
    // what was drawn in them is lost.
    FreeTarget(g);
    g.width = rt.width();
    g.height = rt.height();
    g.depthBits = rt.depthBits();
    g.format = rt.format();
    g.srgb = rt.sRGB;
    g.samples = samples;
    g.filter = rt.filterMode;
    g.wrap = rt.wrapMode;
    g.handle = rt.Handle();
    const GLenum cf = ColorFormat(rt.format(), rt.sRGB);
    glGenTextures(1, &g.color);
    glBindTexture(GL_TEXTURE_2D, g.color);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(cf), g.width, g.height, 0, GL_RGBA,
                 cf == GL_RGBA16F || cf == GL_RGBA32F ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    ApplySampling(g.color, g.filter, g.wrap);
    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
    // Depth goes where views draw. With several samples that is msFbo, and the resolved buffer
    // gets none.
    if (g.depthBits > 0 && samples == 1) {
      glGenRenderbuffers(1, &g.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(g.depthBits), g.width, g.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The multisampled buffers must match the resolved ones in format and size, because Resolve
    // copies between them one to one.
    if (samples > 1) {
      glGenFramebuffers(1, &g.msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
      glGenRenderbuffers(1, &g.msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, g.msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, cf, g.width, g.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.msColor);
      if (g.depthBits > 0) {
        glGenRenderbuffers(1, &g.msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, DepthFormat(g.depthBits), g.width, g.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.msDepth);
      }
      complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) Log::Error("RenderTexture " + rt.name() + ": the GPU refused a " + std::to_string(g.width) + "x" + std::to_string(g.height) + " target of this format");
    // Fresh targets start transparent black rather than with whatever the memory held.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    for (GLuint f : {g.fbo, g.msFbo}) {
      // A single-sampled target has msFbo 0, and binding 0 would clear the window itself.
      if (!f) continue;
      glBindFramebuffer(GL_FRAMEBUFFER, f);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // Draw and read bindings are restored separately because GL_FRAMEBUFFER sets both at once and
    // the caller may have had two different ones.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
    return &g;
  }

  void Resolve(GLTarget& g) {
    // Without a multisampled buffer the view was drawn straight into the sampled texture, so there
    // is nothing to copy.
    if (!g.msFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo);
    glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, g.width, g.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  // ---- programs ----
  bool Compile(GLuint shader, const std::string& src, const std::string& file, std::string& log) {
    const char* s = src.c_str();
    glShaderSource(shader, 1, &s, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    // The reported length includes the closing null, which the loop below strips together with
    // trailing line breaks. The minimum of 1 covers drivers that report an empty log.
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::string info(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(shader, len, nullptr, info.data());
    while (!info.empty() && (info.back() == '\0' || info.back() == '\n')) info.pop_back();
    log = file + ": " + info;
    return false;
  }

  // GLSL wants #version before everything else, so the defines go right after it, or after an
  // added one when the source has none. The #line directive then restores the numbering, and
  // compile errors name the lines of the shader's own source.
  static std::string WithDefines(const std::string& src, const std::vector<std::string>& defines) {
    size_t eol = src.find('\n');
    if (src.rfind("#version", 0) != 0 || eol == std::string::npos) {
      std::string out = "#version 330 core\n";
      for (auto& d : defines) out += "#define " + d + " 1\n";
      return out + "#line 1\n" + src;
    }
    std::string out = src.substr(0, eol + 1);
    for (auto& d : defines) out += "#define " + d + " 1\n";
    return out + "#line 2\n" + src.substr(eol + 1);
  }

  // Finds or builds the variant of a shader for a set of keywords. Keywords the shader does not
  // declare are left out of the key, so they cause no extra compile. The set is ordered, so shader
  // 12 with declared keywords A and B gives "12|A|B" in whatever order they were enabled.
  GLProgram& ProgramFor(const Shader& shader, const std::set<std::string>& keywords) {
    std::vector<std::string> defines;
    std::string key = std::to_string(shader.GetInstanceID());
    for (const std::string& k : keywords)
      if (shader.DeclaresKeyword(k)) {
        defines.push_back(k);
        key += "|" + k;
      }
    auto it = programs.find(key);
    if (it != programs.end()) return it->second;
    // Entered before compiling, so a failure leaves an entry with ok false that later lookups
    // find.
    GLProgram& p = programs[key];
    p.handle = shader.Handle();
    std::string vfile = shader.vertexPath().empty() ? "shader " + shader.name() + " (vertex)" : shader.vertexPath();
    std::string ffile = shader.fragmentPath().empty() ? "shader " + shader.name() + " (fragment)" : shader.fragmentPath();
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string log;
    // The fragment shader is not compiled if the vertex shader fails, so log holds the first error
    // only.
    bool ok = Compile(vs, WithDefines(shader.vertexSource(), defines), vfile, log) &&
              Compile(fs, WithDefines(shader.fragmentSource(), defines), ffile, log);
    GLuint prog = 0;
    if (ok) {
      prog = glCreateProgram();
      glAttachShader(prog, vs);
      glAttachShader(prog, fs);
      glLinkProgram(prog);
      GLint linked = 0;
      glGetProgramiv(prog, GL_LINK_STATUS, &linked);
      if (!linked) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string info(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(prog, len, nullptr, info.data());
        while (!info.empty() && (info.back() == '\0' || info.back() == '\n')) info.pop_back();
        log = ffile + ": link: " + info;
        glDeleteProgram(prog);
        prog = 0;
        ok = false;
      }
    }
    // After a successful link GL keeps attached shaders until the program is deleted, so they can
    // be released here in every case.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
      Log::Error("Shader " + shader.name() + " does not compile; its objects draw magenta. " + log);
      // broken() then sends every variant of this shader to the error shader, not only the one
      // that failed.
      const_cast<Shader&>(shader).MarkBroken();
      return p;
    }
    p.id = prog;
    p.ok = true;
    // glUniform writes to the program in use, so it must be current before the sampler units are
    // set below; currentProgram is updated to match.
    glUseProgram(prog);
    currentProgram = prog;
    auto loc = [&](const char* n) { return glGetUniformLocation(prog, n); };
    p.objectToWorld = loc("u_ObjectToWorld");
    p.normalMatrix = loc("u_NormalMatrix");
    p.viewProjection = loc("u_ViewProjection");
    p.skinned = loc("u_Skinned");
    p.skinBones = loc("u_SkinBones");
    p.boneCount = loc("u_BoneCount");
    p.bones = loc("u_Bones");
    p.cameraPosition = loc("u_CameraPosition");
    p.lightDirection = loc("u_LightDirection");
    p.lightColor = loc("u_LightColor");
    p.ambient = loc("u_Ambient");
    p.shadowsOn = loc("u_ShadowsOn");
    p.receiveShadows = loc("u_ReceiveShadows");
    p.shadowMatrix = loc("u_ShadowMatrix");
    p.shadowMap = loc("u_ShadowMap");
    p.shadowStrength = loc("u_ShadowStrength");
    p.shadowBias = loc("u_ShadowBias");
    p.shadowNormalBias = loc("u_ShadowNormalBias");
    p.shadowTexel = loc("u_ShadowTexel");
    p.fogMode = loc("u_FogMode");
    p.fogColor = loc("u_FogColor");
    p.fogParams = loc("u_FogParams");
    p.time = loc("u_Time");
    // A program keeps its uniform values, so the shadow unit is assigned once here and not for
    // each draw.
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, kShadowUnit);

    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
      char name[256];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof(name), &len, &size, &type, name);
      std::string n(name, static_cast<size_t>(len));
      // GL reports an array uniform under its first element, such as "_Weights[0]"; materials look
      // it up without the suffix.
      if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
      // Only names that begin with an underscore are material properties. The u_ uniforms were
      // located above and are set by the renderer, and gl_ names are built in.
      if (n.empty() || n[0] != '_') continue;
      const ShaderProperty* prop = shader.FindProperty(n);
      if (type == GL_SAMPLER_2D) {
        SamplerSlot s;
        s.name = n;
        s.location = glGetUniformLocation(prog, n.c_str());
        // Units follow the order in which GL lists the samplers, so they can differ between
        // variants of one shader.
        s.unit = unit++;
        s.def = prop ? prop->defaultValue : Vector4(1);
        glUniform1i(s.location, s.unit);
        p.samplers.push_back(s);
      } else {
        MatUniform u;
        u.name = n;
        u.location = glGetUniformLocation(prog, n.c_str());
        u.type = type;
        u.size = size;
        // A uniform such as _MainTex_ST carries the scale (x, y) and offset (z, w) of the texture
        // slot _MainTex. With no value from a property or a slot it is (1, 1, 0, 0), which leaves
        // UVs unchanged.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) {
          u.isST = true;
          u.texName = n.substr(0, n.size() - 3);
        }
        u.def = prop ? prop->defaultValue : (u.isST ? Vector4(1, 1, 0, 0) : Vector4(0));
        p.uniforms.push_back(u);
      }
    }
    return p;
  }

  // Falls back to the error shader when there is no material, when the shader is broken, or when
  // this very call finds that it does not compile. Null means that even the error shader failed,
  // and callers must then skip the draw.
  GLProgram* UsableProgram(const Material* m) {
    const Shader* s = m ? m->shader().get() : nullptr;
    if (s && !s->broken()) {
      GLProgram& p = ProgramFor(*s, m->keywords());
      if (p.ok) return &p;
    }
    GLProgram& e = ProgramFor(*Shader::ErrorShader(), {});
    return e.ok ? &e : nullptr;
  }

  // An empty slot gets a solid texture chosen from the property's default: alpha below 0.5 gives
  // clear, then red below 0.5 gives black, and anything else white. So (0, 0, 0, 1) is black and a
  // slot without a declared default is white.
  GLuint TextureForSlot(const Texture* t, const Vector4& def) {
    if (t) {
      if (auto* t2 = dynamic_cast<const Texture2D*>(t)) return TextureFor(*t2);
      if (auto* rt = dynamic_cast<const RenderTexture*>(t)) return TargetFor(*rt)->color;
    }
    if (def.w < 0.5f) return clear;
    return def.x < 0.5f ? black : white;
  }

  // Sends the material's values to p, which must be the program in use. The texture given with
  // overrideName replaces the material's own in the sampler of that name; this is how Blit passes
  // its source.
  void ApplyMaterial(GLProgram& p, const Material* m, const char* overrideName, const Texture* overrideTex) {
    static const Material::TextureSlot kNoSlot;
    for (const MatUniform& u : p.uniforms) {
      Vector4 v = u.def;
      if (m) {
        if (u.isST) {
          auto it = m->textures().find(u.texName);
          if (it != m->textures().end()) v = Vector4(it->second.scale, it->second.offset);
        } else {
          // A vector wins over a float of the same name. A float fills x only, so 0.5 reaches a
          // vec4 uniform as (0.5, 0, 0, 0).
          auto vi = m->vectors().find(u.name);
          if (vi != m->vectors().end()) {
            v = vi->second;
          } else {
            auto fi = m->floats().find(u.name);
            if (fi != m->floats().end()) v = Vector4(fi->second, 0, 0, 0);
          }
        }
      }
      switch (u.type) {
        case GL_FLOAT: glUniform1f(u.location, v.x); break;
        case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
        case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
        case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
        case GL_INT:
        case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(v.x)); break;
        default: break;
      }
    }
    for (const SamplerSlot& s : p.samplers) {
      const Texture* t = nullptr;
      if (overrideName && s.name == overrideName) {
        // A null override is not looked up in the material; the slot gets its solid default.
        t = overrideTex;
      } else if (m) {
        auto it = m->textures().find(s.name);
        t = it != m->textures().end() ? it->second.texture.get() : kNoSlot.texture.get();
      }
      // Runs before the unit is switched, because it may upload a texture or build a render
      // target, which works on the unit active at that moment.
      GLuint id = TextureForSlot(t, s.def);
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.unit));
      glBindTexture(GL_TEXTURE_2D, id);
    }
    // The rest of the code expects unit 0 to be active when it binds textures for uploads.
    glActiveTexture(GL_TEXTURE0);
  }

  void Use(GLProgram& p) {
    if (currentProgram != p.id) {
      glUseProgram(p.id);
      currentProgram = p.id;
    }
  }

  void ApplyView(GLProgram& p, const ViewData& v, const Matrix4& viewProjection, bool shadowPass) {
    // View uniforms are the same for every item of a view, so each program gets them once per
    // stamp.
    if (p.viewStamp == viewStamp) return;
    p.viewStamp = viewStamp;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    // A shadow caster needs the light's matrix only. The stamp is already taken, so RenderView has
    // to raise it before the main pass, or a program used in both would keep that matrix.
    if (shadowPass) return;
    glUniform3f(p.cameraPosition, v.cameraPosition.x, v.cameraPosition.y, v.cameraPosition.z);
    Vector3 ld = v.lightOn ? v.lightDirection : Vector3(0, -1, 0);
    glUniform3f(p.lightDirection, ld.x, ld.y, ld.z);
    // With the light off its colour is zero; the downward direction above only keeps the vector at
    // unit length.
    if (v.lightOn) glUniform3f(p.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
    else glUniform3f(p.lightColor, 0, 0, 0);
    glUniform3f(p.ambient, v.ambient.r, v.ambient.g, v.ambient.b);
    glUniform1i(p.shadowsOn, v.shadowsOn ? 1 : 0);
    // Moves clip coordinates from -1..1 to the 0..1 of texture coordinates and stored depth: -1
    // becomes 0, 0 becomes 0.5 and 1 stays 1.
    Matrix4 bias = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
    Matrix4 sm = bias * v.shadowViewProjection;
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, &sm[0][0]);
    glUniform1f(p.shadowStrength, v.shadowStrength);
    glUniform1f(p.shadowBias, v.shadowBias);
    glUniform1f(p.shadowNormalBias, v.shadowNormalBias);
    float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
    glUniform2f(p.shadowTexel, texel, texel);
    // The shaders must read the same numbers: 0 for no fog, 1 linear, 2 exponential, 3 for the
    // remaining mode.
    glUniform1i(p.fogMode, v.fog ? (v.fogMode == FogMode::Linear ? 1 : v.fogMode == FogMode::Exponential ? 2 : 3) : 0);
    glUniform3f(p.fogColor, v.fogColor.r, v.fogColor.g, v.fogColor.b);
    glUniform3f(p.fogParams, v.fogStart, v.fogEnd, v.fogDensity);
    glUniform1f(p.time, v.time);
  }

  // Draws one item with p, which must already be in use and hold this view's uniforms. Only the
  // main pass sends material values; the shadow pass sets transforms and bones and leaves the
  // material alone.
  void Draw(GLProgram& p, const DrawItem& d, bool shadowPass) {
    GLMesh* g = MeshFor(*d.mesh);
    if (!g || g->indexCount == 0) return;
    bool mirrored = false;
    // Unweighted vertices of a skinned mesh follow the object transform, so it is always set.
    glUniformMatrix4fv(p.objectToWorld, 1, GL_FALSE, &d.objectToWorld[0][0]);
    if (p.normalMatrix >= 0) {
      // The inverse transpose keeps normals at right angles to the surface when an object is
      // scaled unevenly, where the plain matrix would tilt them.
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.objectToWorld)));
      glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &nm[0][0]);
    }
    if (d.bones && d.boneCount > 0) {
      glUniform1i(p.skinned, 1);
      glUniform1i(p.skinBones, d.bonesPerVertex);
      glUniform1i(p.boneCount, d.boneCount);
      glUniformMatrix4fv(p.bones, std::min(d.boneCount, 64), GL_FALSE, &d.bones[0][0][0]);
    } else {
      glUniform1i(p.skinned, 0);
      // A scale of (-1, 1, 1) has determinant -1 and reverses the winding of the triangles.
      // Skinned items skip this and count as not mirrored.
      mirrored = glm::determinant(glm::mat3(d.objectToWorld)) < 0;
    }
    // Read in both passes, so a shadow caster needs a material with a shader too.
    const Shader& s = *d.material->shader();
    if (shadowPass) {
      // With culling off both sides of a surface cast a shadow, so open or single-sided meshes do
      // as well.
      SetState(BlendMode::Opaque, true, true, CullMode::Off, mirrored);
    } else {
      glUniform1i(p.receiveShadows, d.receiveShadows ? 1 : 0);
      // Consecutive items with the same material skip the uniform and texture work. The version is
      // compared as well, so a material edited between two draws is sent again.
      if (lastDrawProgram != p.id || lastDrawMaterial != d.material || lastDrawMaterialVersion != d.material->version()) {
        ApplyMaterial(p, d.material, nullptr, nullptr);
        lastDrawProgram = p.id;
        lastDrawMaterial = d.material;
        lastDrawMaterialVersion = d.material->version();
      }
      const Shader& used = s.broken() ? *Shader::ErrorShader() : s;
      SetState(used.blend(), used.zTest(), used.zWrite(), used.cull(), mirrored);
    }
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats->drawCalls;
    stats->triangles += g->indexCount / 3;
    if (shadowPass) ++stats->shadowDrawCalls;
  }

  // ---- frame surfaces ----
  void EnsureSurface(Surface& s, int w, int h, int samples, bool depth) {
    // depth is not compared, so a given surface must be asked for with the same depth flag each
    // time, as BeginFrame does.
    if (s.fbo && s.width == w && s.height == h && s.samples == samples) return;
    // Reached on first use, on a window resize or on a new sample count. The function leaves the
    // new framebuffer bound, and callers bind the one they need afterwards.
    s.Free();
    s.width = w;
    s.height = h;
    s.samples = samples;
    glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    if (samples > 1) {
      glGenRenderbuffers(1, &s.colorRb);
      glBindRenderbuffer(GL_RENDERBUFFER, s.colorRb);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colorRb);
    } else {
      glGenTextures(1, &s.color);
      glBindTexture(GL_TEXTURE_2D, s.color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      ApplySampling(s.color, FilterMode::Bilinear, WrapMode::Clamp);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.color, 0);
    }
    if (depth) {
      glGenRenderbuffers(1, &s.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
      if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Renderer: frame buffer " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
  }

  void EnsureShadowMap(int size) {
    // Kept between views and frames, and rebuilt only when the shadow resolution setting changes.
    if (shadowFbo && shadowSize == size) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a shadow sampler return the result of comparing depths instead of the depth itself.
    // With linear filtering, GPUs commonly blend neighbouring results, which softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer has no colour attachment, and GL 3.3 calls it incomplete unless drawing and
    // reading colour are turned off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Renderer: the shadow map buffer is incomplete");
  }

  void InitStatic() {
    white = SolidTexture(255, 255, 255, 255);
    black = SolidTexture(0, 0, 0, 255);
    clear = SolidTexture(0, 0, 0, 0);
    // One texel at depth 1, bound when a view has no shadows. Reference depths up to 1 pass the
    // comparison, so everything counts as lit, and the shadow sampler still has a depth texture to
    // read.
    glGenTextures(1, &dummyShadow);
    glBindTexture(GL_TEXTURE_2D, dummyShadow);
    const float one = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    // The blit quad in the mesh vertex layout, covering clip space.
    const float quad[4][kFloatsPerVertex] = {
        {-1, -1, 0, 0, 0, -1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, -1, 0, 0, 0, -1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {1, 1, 0, 0, 0, -1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
        {-1, 1, 0, 0, 0, -1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    const uint32_t qi[6] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    const int sizes[7] = {3, 3, 2, 4, 4, 4, 2};
    size_t offset = 0;
    for (int a = 0; a < 7; ++a) {
      glEnableVertexAttribArray(static_cast<GLuint>(a));
      glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, kFloatsPerVertex * sizeof(float),
                            reinterpret_cast<void*>(offset));
      offset += static_cast<size_t>(sizes[a]) * sizeof(float);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(qi), qi, GL_STATIC_DRAW);

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // The three attributes below read Vertex2D directly from memory, so a padded or extended
    // struct has to fail the build here.
    static_assert(sizeof(Vertex2D) == 8 * sizeof(float), "Vertex2D is two vec2 and a colour");
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    // Recorded in uiVao, which is still bound. Unbinding the array afterwards keeps later index
    // buffer bindings from changing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBindVertexArray(0);
  }

  // Drops GPU copies of assets that are gone.
  void Sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      // The shared handle outlives the asset, and a null object in it means that the asset was
      // destroyed.
      if (!it->second.handle || !it->second.handle->object) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (!it->second.handle || !it->second.handle->object) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = targets.begin(); it != targets.end();) {
      if (!it->second.handle || !it->second.handle->object) {
        FreeTarget(it->second);
        it = targets.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = programs.begin(); it != programs.end();) {
      if (!it->second.handle || !it->second.handle->object) {
        if (it->second.id) glDeleteProgram(it->second.id);
        // GL may hand a deleted program's name to a new one, and Use would then take the new
        // program for the one already bound.
        if (currentProgram == it->second.id) currentProgram = 0;
        it = programs.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GLBackend::GLBackend(Window& window) : impl_(std::make_unique<Impl>(window)) {
  window.MakeCurrent();
  // Gives 10 * major + minor, so 33 is 3.3. A context must be current for it to answer, hence
  // MakeCurrent above.
  int major = epoxy_gl_version();
  if (!window.isOpen() || major < 33) {
    Log::Error("Renderer: OpenGL 3.3 or newer is needed (have " + std::to_string(major / 10) + "." + std::to_string(major % 10) + ")");
    return;
  }
  if (const GLubyte* r = glGetString(GL_RENDERER)) impl_->rendererName = reinterpret_cast<const char*>(r);
  glGetIntegerv(GL_MAX_SAMPLES, &impl_->maxSamples);
  // Sample counts are clamped to 1..maxSamples, and std::clamp needs an upper bound that is not
  // below the lower one.
  impl_->maxSamples = std::max(1, impl_->maxSamples);
  impl_->InitStatic();
  impl_->ok = true;
}

GLBackend::~GLBackend() {
  // Without ok the constructor returned before creating anything, and there may be no context to
  // delete from.
  if (!impl_->ok) return;
  impl_->window.MakeCurrent();
  for (auto& [id, m] : impl_->meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : impl_->textures) glDeleteTextures(1, &t.id);
  for (auto& [id, t] : impl_->targets) impl_->FreeTarget(t);
  for (auto& [key, p] : impl_->programs)
    if (p.id) glDeleteProgram(p.id);
  impl_->sceneMs.Free();
  impl_->sceneResolved.Free();
  impl_->output.Free();
  GLuint texs[] = {impl_->white, impl_->black, impl_->clear, impl_->dummyShadow, impl_->shadowTex};
  // GL ignores zero names, so a shadow map that was never made needs no test.
  glDeleteTextures(5, texs);
  if (impl_->shadowFbo) glDeleteFramebuffers(1, &impl_->shadowFbo);
  GLuint vaos[] = {impl_->quadVao, impl_->uiVao};
  glDeleteVertexArrays(2, vaos);
  GLuint bufs[] = {impl_->quadVbo, impl_->quadIbo, impl_->uiVbo, impl_->uiIbo};
  glDeleteBuffers(4, bufs);
}

bool GLBackend::ok() const { return impl_->ok; }
// A window that reports size 0 still gets a one-pixel output, since a framebuffer of size 0 would
// be incomplete.
int GLBackend::outputWidth() const { return std::max(1, impl_->window.drawableWidth()); }
int GLBackend::outputHeight() const { return std::max(1, impl_->window.drawableHeight()); }
int GLBackend::msaaSamples() const { return impl_->sceneSamples; }
const std::string& GLBackend::rendererName() const { return impl_->rendererName; }

// Matches Mesa's software rasterizers by a part of the name, whatever the case. The cast to
// unsigned char is needed because std::tolower is undefined for negative values.
bool GLBackend::IsSoftwareRenderer(const std::string& glRenderer) {
  std::string lower;
  for (char c : glRenderer) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

void GLBackend::BeginFrame(int sceneWidth, int sceneHeight) {
  // Cleared before the ok test, so without a usable context the counters still start each frame at
  // zero.
  stats_ = {};
  impl_->stats = &stats_;
  if (!impl_->ok) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  I.ResetStateCache();
  // Looks for destroyed assets on every 120th frame, about every two seconds at 60 frames per
  // second. Until then their GPU copies remain.
  if (++I.frame % 120 == 0) I.Sweep();
  int samples = std::clamp(RenderPipelineSettings::active()->msaaSampleCount, 1, I.maxSamples);
  I.sceneSamples = samples;
  // Only the multisampled surface has depth; the other two just receive finished colour and the
  // UI, which draws without a depth test.
  I.EnsureSurface(I.sceneMs, sceneWidth, sceneHeight, samples, true);
  I.EnsureSurface(I.sceneResolved, sceneWidth, sceneHeight, 1, false);
  I.EnsureSurface(I.output, outputWidth(), outputHeight(), 1, false);
  stats_.sceneWidth = sceneWidth;
  stats_.sceneHeight = sceneHeight;
  stats_.outputWidth = I.output.width;
  stats_.outputHeight = I.output.height;
  I.sceneDrawn = false;
  // Start from black: a frame with no screen camera shows black, not last frame's picture.
  glBindFramebuffer(GL_FRAMEBUFFER, I.sceneMs.fbo);
  // glClear obeys both the scissor rectangle and the depth mask, and the last draw may have left
  // either in a state that blocks part of the clear.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one camera: first the shadow map from the light, if the view has shadows and casters, then
// the items into the camera's target or the shared scene surface. Call it between BeginFrame and
// EndScene for screen cameras, since BeginFrame makes the surface they draw into.
void GLBackend::RenderView(const ViewData& v) {
  impl_->stats = &stats_;
  ++stats_.views;
  if (!impl_->ok) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  I.ResetStateCache();
  // A new number makes ApplyView send the view uniforms again, once for each program this view
  // uses.
  ++I.viewStamp;

  // Shadow pass.
  if (v.shadowsOn && v.shadowCasters && !v.shadowCasters->empty()) {
    int size = std::clamp(RenderPipelineSettings::active()->shadowResolution, 256, 8192);
    I.EnsureShadowMap(size);
    glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The mask was set directly, so the cache is told. glClear writes depth only while the mask is
    // on.
    I.depthWrite = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more on steep surfaces, so that a
    // surface does not shadow itself in stripes.
    glPolygonOffset(1.5f, 3.0f);
    GLProgram* caster = nullptr;
    {
      auto s = Shader::Find("ShadowCaster");
      // One program draws all casters. If the ShadowCaster shader fails, the error program takes
      // its place, which still writes depth.
      GLProgram& p = I.ProgramFor(s->broken() ? *Shader::ErrorShader() : *s, {});
      caster = p.ok ? &p : I.UsableProgram(nullptr);
    }
    if (caster) {
      I.Use(*caster);
      I.ApplyView(*caster, v, v.shadowViewProjection, true);
      for (const DrawItem& d : *v.shadowCasters) I.Draw(*caster, d, true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++I.viewStamp;  // the main pass sets its own view uniforms
  }

  // Main pass.
  GLuint fbo = I.sceneMs.fbo;
  GLTarget* target = nullptr;
  if (v.target) {
    // May build the target and change bindings on the way, so it comes before the framebuffer is
    // bound below.
    target = I.TargetFor(*v.target);
    fbo = target->drawFbo();
  } else {
    I.sceneDrawn = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // Makes GL encode the shader's linear output as it is written to an sRGB target. It is switched
  // off again after the view, so later passes are not affected.
  if (target && target->srgb) glEnable(GL_FRAMEBUFFER_SRGB);
  glViewport(v.x, v.y, v.width, v.height);
  // The viewport does not limit glClear, the scissor does. Without it a camera covering part of
  // the screen would wipe what the others drew.
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.width, v.height);
  GLbitfield clearBits = 0;
  // Skybox is cleared like a solid colour. Depth keeps the colour already there, and any other
  // flag clears nothing, so the view draws over the last one with its depth intact.
  if (v.clearFlags == CameraClearFlags::SolidColor || v.clearFlags == CameraClearFlags::Skybox) {
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.clearColor.a);
    clearBits |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (v.clearFlags == CameraClearFlags::Depth) {
    clearBits |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearBits) {
    glDepthMask(GL_TRUE);
    I.depthWrite = 1;
    glClear(clearBits);
  }
  glDisable(GL_SCISSOR_TEST);

  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  // Bound after the shadow pass, because EnsureShadowMap may just have replaced the texture.
  glBindTexture(GL_TEXTURE_2D, v.shadowsOn && I.shadowTex ? I.shadowTex : I.dummyShadow);
  glActiveTexture(GL_TEXTURE0);

  const Matrix4 vp = v.projection * v.view;
  if (v.items)
    for (const DrawItem& d : *v.items) {
      // May compile the shader and mark it broken, so broken() is asked only after this call.
      GLProgram* p = I.UsableProgram(d.material);
      if (!p) continue;
      I.Use(*p);
      I.ApplyView(*p, v, vp, false);
      if (d.material->shader()->broken()) {
        // Drawn through the error program; keep the item's transforms and skin.
        DrawItem e = d;
        e.material = Material::ErrorMaterial().get();
        I.Draw(*p, e, false);
      } else {
        I.Draw(*p, d, false);
      }
    }
  if (target) {
    // Needed before anything samples, copies or reads the target, because those use the resolved
    // texture and not the buffer just drawn into.
    I.Resolve(*target);
    if (target->srgb) glDisable(GL_FRAMEBUFFER_SRGB);
  }
  glBindVertexArray(0);
}

void GLBackend::EndScene() {
  if (!impl_->ok) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  glDisable(GL_SCISSOR_TEST);
  // Resolve the samples at scene size, then scale up to the output with filtering.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.sceneMs.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.sceneResolved.fbo);
  // GL does not allow a multisampled buffer to be resolved and scaled in one blit, which is why
  // sceneResolved has exactly the size of sceneMs.
  glBlitFramebuffer(0, 0, I.sceneMs.width, I.sceneMs.height, 0, 0, I.sceneResolved.width, I.sceneResolved.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.sceneResolved.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.output.fbo);
  bool same = I.sceneResolved.width == I.output.width && I.sceneResolved.height == I.output.height;
  // A 720 x 1280 scene is stretched to a 1080 x 1920 output with linear filtering; equal sizes are
  // copied texel for texel.
  glBlitFramebuffer(0, 0, I.sceneResolved.width, I.sceneResolved.height, 0, 0, I.output.width, I.output.height,
                    GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
}

void GLBackend::DrawOverlay(const std::vector<const DrawList2D*>& lists) {
  impl_->stats = &stats_;
  if (!impl_->ok || lists.empty()) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  auto ui = Shader::Find("UI");
  GLProgram* p = nullptr;
  // A broken or fallback UI shader leaves p null and the overlay is left out for the frame.
  if (!ui->broken() && !ui->isFallback()) {
    GLProgram& up = I.ProgramFor(*ui, {});
    if (up.ok) p = &up;
  }
  if (!p) return;
  glBindFramebuffer(GL_FRAMEBUFFER, I.output.fbo);
  glViewport(0, 0, I.output.width, I.output.height);
  I.ResetStateCache();
  // UI triangles are blended in list order, without depth and visible from both sides, so later
  // batches cover earlier ones.
  I.SetState(BlendMode::Alpha, false, false, CullMode::Off, false);
  I.Use(*p);
  // Maps window pixels to clip space with the origin at the bottom left: on an output 1080 wide, x
  // 0 becomes -1, x 540 becomes 0 and x 1080 becomes 1.
  Matrix4 proj = glm::ortho(0.0f, static_cast<float>(I.output.width), 0.0f, static_cast<float>(I.output.height), -1.0f, 1.0f);
  glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, &proj[0][0]);
  // The sampler's unit was assigned at link time; 0 is used if the shader has no _MainTex.
  int unit = 0;
  for (auto& s : p->samplers)
    if (s.name == "_MainTex") unit = s.unit;
  glBindVertexArray(I.uiVao);
  for (const DrawList2D* l : lists) {
    if (l->vertices.empty() || l->indices.empty()) continue;
    glBindBuffer(GL_ARRAY_BUFFER, I.uiVbo);
    // New storage for each list lets the driver keep the previous data alive for draws still in
    // progress instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->vertices.size() * sizeof(Vertex2D)), l->vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->indices.size() * sizeof(uint32_t)), l->indices.data(), GL_STREAM_DRAW);
    for (const DrawBatch2D& b : l->batches) {
      // Skips batches that are empty or reach past the indices: firstIndex 6 with indexCount 6
      // needs at least 12 of them.
      if (b.indexCount == 0 || b.firstIndex + b.indexCount > l->indices.size()) continue;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, b.texture ? I.TextureFor(*b.texture) : I.white);
      if (b.clip) {
        glEnable(GL_SCISSOR_TEST);
        // GL takes whole pixels, so the corner is rounded down and the size up. Negative sizes
        // become 0, because glScissor rejects them with an error and would keep the previous
        // rectangle.
        glScissor(static_cast<GLint>(std::floor(b.clipRect.x)), static_cast<GLint>(std::floor(b.clipRect.y)),
                  std::max(0, static_cast<GLsizei>(std::ceil(b.clipRect.z))), std::max(0, static_cast<GLsizei>(std::ceil(b.clipRect.w))));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
      ++stats_.drawCalls;
      ++stats_.overlayDrawCalls;
      stats_.triangles += static_cast<int>(b.indexCount / 3);
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

void GLBackend::EndFrame() {
  if (!impl_->ok) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.output.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The window's size is asked for again; if it changed since BeginFrame the picture is stretched
  // to fit for this frame. output keeps the finished picture, so ReadPixels still works
  // afterwards.
  glBlitFramebuffer(0, 0, I.output.width, I.output.height, 0, 0, outputWidth(), outputHeight(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws source over the whole of dest, or over the frame's output when dest is null, using the
// material's program or the plain Blit shader. The source reaches the shader as _MainTex.
void GLBackend::Blit(const Texture* source, RenderTexture* dest, const Material* material) {
  impl_->stats = &stats_;
  if (!impl_->ok) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  GLuint fbo = I.output.fbo;
  int w = I.output.width, h = I.output.height;
  GLTarget* target = nullptr;
  if (dest) {
    target = I.TargetFor(*dest);
    fbo = target->fbo;  // straight into the sampled texture: blits need no samples
    w = target->width;
    h = target->height;
  }
  // Before the first BeginFrame there is no output surface, and framebuffer 0 would be the window.
  if (!fbo) return;
  GLProgram* p = nullptr;
  if (material) {
    p = I.UsableProgram(material);
  } else {
    auto blit = Shader::Find("Blit");
    GLProgram& bp = I.ProgramFor(blit->broken() ? *Shader::ErrorShader() : *blit, {});
    p = bp.ok ? &bp : nullptr;
  }
  if (!p) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (target && target->srgb) glEnable(GL_FRAMEBUFFER_SRGB);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  I.ResetStateCache();
  I.SetState(BlendMode::Opaque, false, false, CullMode::Off, false);
  I.Use(*p);
  // The quad's corners are already in clip space, from -1 to 1, so both matrices are identity.
  const Matrix4 identity(1.0f);
  glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, &identity[0][0]);
  glUniformMatrix4fv(p->objectToWorld, 1, GL_FALSE, &identity[0][0]);
  glUniform1i(p->skinned, 0);
  I.ApplyMaterial(*p, material, "_MainTex", source);
  // The identity matrix has replaced this program's view matrix, so its stamp is cleared and the
  // next view draw with it sends the view uniforms again.
  p->viewStamp = -1;
  I.lastDrawProgram = 0;
  if (material && !material->shader()->broken()) {
    const Shader& s = *material->shader();
    // Takes only the blend mode from the material's shader. Depth and culling stay off, so the
    // quad reaches every pixel whatever the shader declares.
    I.SetState(s.blend(), false, false, CullMode::Off, false);
  }
  glBindVertexArray(I.quadVao);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  ++stats_.drawCalls;
  if (target && target->srgb) glDisable(GL_FRAMEBUFFER_SRGB);
  // A multisampled target's drawing buffer must show the blit too.
  if (target && target->msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->msFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

// Copies colour between the resolved buffers without a shader, scaling when the sizes differ. A
// target not yet on the GPU is created first and so reads as transparent black.
void GLBackend::Copy(RenderTexture& source, RenderTexture& dest) {
  if (!impl_->ok) return;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  GLTarget* s = I.TargetFor(source);
  GLuint sfbo = s->fbo;
  int sw = s->width, sh = s->height;
  GLTarget* d = I.TargetFor(dest);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sfbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->fbo);
  bool same = sw == d->width && sh == d->height;
  glBlitFramebuffer(0, 0, sw, sh, 0, 0, d->width, d->height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  // The next view draws into msFbo and resolves it over fbo, so without this second copy a view
  // that does not clear colour would lose what was copied.
  if (d->msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->msFbo);
    glBlitFramebuffer(0, 0, d->width, d->height, 0, 0, d->width, d->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the resolved colour of a target, or the frame's output when source is null, as 8-bit RGBA.
// Rows run from the bottom up, as GL stores them.
bool GLBackend::ReadPixels(RenderTexture* source, Texture2D& into) {
  if (!impl_->ok) return false;
  Impl& I = *impl_;
  I.window.MakeCurrent();
  GLuint fbo;
  int w, h;
  if (source) {
    GLTarget* t = I.TargetFor(*source);
    fbo = t->fbo;
    w = t->width;
    h = t->height;
  } else {
    // No frame has been started yet, so there is no picture to read.
    if (!I.output.fbo) return false;
    fbo = I.output.fbo;
    w = I.output.width;
    h = I.output.height;
  }
  // Must come before the read: glReadPixels writes w * h * 4 bytes through the pointer, 8294400 of
  // them for 1080 x 1920.
  if (into.width() != w || into.height() != h) into.Resize(w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, into.pixels().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  into.MarkChanged();
  return glGetError() == GL_NO_ERROR;
}

// Builds the target ahead of its first use; without this call TargetFor would do it at the first
// draw, blit or sample.
void GLBackend::CreateTarget(RenderTexture& rt) {
  if (!impl_->ok) return;
  impl_->window.MakeCurrent();
  impl_->TargetFor(rt);
}

// Frees the GPU side only. If rt is used again, TargetFor makes a new target that starts
// transparent black.
void GLBackend::ReleaseTarget(RenderTexture& rt) {
  if (!impl_->ok) return;
  auto it = impl_->targets.find(rt.GetInstanceID());
  if (it == impl_->targets.end()) return;
  impl_->window.MakeCurrent();
  impl_->FreeTarget(it->second);
  impl_->targets.erase(it);
}

void GLBackend::Finish() {
  // Blocks until the GPU has completed all the commands given so far.
  if (impl_->ok) glFinish();
}

}  // namespace engine
