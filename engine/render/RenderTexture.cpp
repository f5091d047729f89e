/*
 * Creates, pools, copies and reads back render targets by forwarding each request to the
 * RenderSystem that is current at the time of the call, or to its backend. The objects themselves
 * hold size, format and flags, no pixels. Create, Blit and Copy set the created flag once the
 * backend has been called, and Release clears it. A JSON reader for the same type is registered
 * during static initialisation.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldCodec.h"

namespace engine {

namespace {
// Rounds up to a supported depth: 17 to 24 give 24, so 20 becomes 24, and 48 ends at 32.
int RoundDepth(int bits) { return bits <= 0 ? 0 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32; }

// Returns null after logging, so callers test the result and skip their work. Release,
// ReleaseTemporary, active and SetActive ask RenderSystem directly and stay silent without a
// runtime.
RenderSystem* System(const char* what) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) Log::Error(std::string("RenderTexture.") + what + ": no runtime is running, nothing to draw with");
  return rs;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : width_(std::clamp(width, 1, 16384)), height_(std::clamp(height, 1, 16384)), depthBits_(RoundDepth(depthBits)), format_(format) {
  filterMode = FilterMode::Bilinear;
  wrapMode = WrapMode::Clamp;
}

RenderTexture::~RenderTexture() = default;  // the backend frees GPU storage of dead targets

bool RenderTexture::Create() {
  if (RenderSystem* rs = System("Create")) {
    rs->backend().CreateTarget(*this);
    created_ = true;
  }
  return created_;
}

void RenderTexture::Release() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->backend().ReleaseTarget(*this);
  created_ = false;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format, bool sRGB) {
  RenderSystem* rs = System("GetTemporary");
  // Callers get a non-null target even without a runtime, but an ordinary one from outside the
  // pool.
  if (!rs) return std::make_shared<RenderTexture>(width, height, depthBits, format);
  // Size and depth are normalised before the pool sees them, so requests for depth 20 and 24 ask
  // for the same target.
  return rs->GetTemporary(std::clamp(width, 1, 16384), std::clamp(height, 1, 16384), RoundDepth(depthBits), format, sRGB);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
  if (!rt) return;
  if (RenderSystem* rs = RenderSystem::Current()) rs->ReleaseTemporary(rt);
}

void RenderTexture::Blit(const std::shared_ptr<Texture>& source, RenderTexture* dest, Material* material) {
  if (RenderSystem* rs = System("Blit")) {
    rs->backend().Blit(source.get(), dest, material);
    // Being drawn into counts as creation, even if Create was not called. A null dest is the
    // screen and has no flag to set.
    if (dest) dest->created_ = true;
  }
}

void RenderTexture::Copy(RenderTexture& source, RenderTexture& dest) {
  if (RenderSystem* rs = System("Copy")) {
    rs->backend().Copy(source, dest);
    dest.created_ = true;
  }
}

RenderTexture* RenderTexture::active() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->activeTarget() : nullptr;
}

void RenderTexture::SetActive(RenderTexture* rt) {
  if (RenderSystem* rs = RenderSystem::Current()) rs->SetActiveTarget(rt);
}

void RenderTexture::ReadPixels(Texture2D& into) {
  if (RenderSystem* rs = System("ReadPixels")) {
    rs->backend().ReadPixels(this, into);
    into.MarkChanged();
  }
}

// The result is never null: without a runtime ReadPixels logs, and the new texture keeps its
// initial contents.
std::shared_ptr<Texture2D> RenderTexture::ToTexture2D() {
  auto t = std::make_shared<Texture2D>(width_, height_);
  t->SetName(name());
  ReadPixels(*t);
  return t;
}


namespace {
// {"type": "RenderTexture", "width": 512, "height": 512, "depth": 24, "format": "ARGB32",
//  "antiAliasing": 1, "sRGB": false}
std::shared_ptr<Asset> ReadRenderTexture(const DataValue& root, LoadContext& ctx) {
  int w = root.Required("width").AsInt(), h = root.Required("height").AsInt();
  // The same range as the constructor's clamp, but here a bad size is reported instead of being
  // quietly changed.
  if (w <= 0 || w > 16384) root["width"].Expected("a width from 1 to 16384");
  if (h <= 0 || h > 16384) root["height"].Expected("a height from 1 to 16384");
  RenderTextureFormat format = RenderTextureFormat::ARGB32;
  if (root.Has("format")) FieldCodec<RenderTextureFormat>::Read(root["format"], format, ctx);
  // A missing depth means 24; a given one still passes through RoundDepth in the constructor.
  auto rt = std::make_shared<RenderTexture>(w, h, root.Has("depth") ? root["depth"].AsInt() : 24, format);
  if (root.Has("antiAliasing")) rt->antiAliasing = root["antiAliasing"].AsInt();
  if (root.Has("sRGB")) rt->sRGB = root["sRGB"].AsBool();
  return rt;
}
// The names map to enum values by number, so the list must follow the enumerator order in the
// header.
struct RegisterRenderTextureType {
  RegisterRenderTextureType() {
    RegisterEnum<RenderTextureFormat>({{"ARGB32", 0}, {"ARGBHalf", 1}, {"ARGBFloat", 2}, {"ARGB4444", 3}, {"ARGB2101010", 4}});
    AssetDatabase::RegisterJsonType("RenderTexture", ReadRenderTexture);
  }
} registerRenderTextureType;
}  // namespace

}  // namespace engine
