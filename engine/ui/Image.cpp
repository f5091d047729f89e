/*
 * Turns an image into triangles for the draw context. Populate fits the rectangle to the sprite's
 * aspect, works out the sprite's uv rectangle, then either adds one quad, possibly cut by a linear
 * fill, or hands a partial radial fill to PopulateRadial, which adds a fan round the centre. Both
 * paths take texture coordinates from a point's place in the uncut rectangle, so a fill crops the
 * sprite instead of squeezing it.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// Maps a point of the rectangle to texture coordinates by its fraction along each axis. With x 0,
// width 200 and u running from 0 to 0.5, a point at x 50 gets u 0.125. The lower bound on the size
// avoids dividing by zero for an empty rectangle.
Vector2 UvAt(const UIRect& r, Vector2 p, Vector2 uvMin, Vector2 uvMax) {
  Vector2 t((p.x - r.x) / std::max(r.width, 1e-6f), (p.y - r.y) / std::max(r.height, 1e-6f));
  return uvMin + (uvMax - uvMin) * t;
}

// Where a ray from the rectangle's centre at `angle` (radians, 0 = +x, counter-clockwise) leaves it.
Vector2 EdgePoint(const UIRect& r, float angle) {
  Vector2 c = r.center(), d(std::cos(angle), std::sin(angle));
  float hx = r.width * 0.5f, hy = r.height * 0.5f;
  // Distance along the ray to the vertical and the horizontal sides; the nearer one is where it
  // leaves. In a 200 x 100 rectangle at 45 degrees these are about 141 and 71, so the ray leaves
  // through the top, at (50, 50) from the centre. A ray parallel to a pair of sides gets a huge
  // distance, so the other pair wins.
  float tx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e30f;
  float ty = std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}
}  // namespace

void Image::SetNativeSize() {
  if (!sprite) return;
  auto* rt = rectTransform();
  if (!rt) return;
  if (spriteRect.z > 0 && spriteRect.w > 0) rt->sizeDelta = Vector2(spriteRect.z, spriteRect.w);
  else rt->sizeDelta = Vector2(static_cast<float>(sprite->width()), static_cast<float>(sprite->height()));
}

void Image::UvRect(Vector2& uvMin, Vector2& uvMax) const {
  uvMin = Vector2(0, 0);
  uvMax = Vector2(1, 1);
  if (!sprite || sprite->width() <= 0 || sprite->height() <= 0) return;
  // An empty sprite rectangle means the whole texture, so the 0..1 defaults stand.
  if (spriteRect.z <= 0 || spriteRect.w <= 0) return;
  Vector2 size(static_cast<float>(sprite->width()), static_cast<float>(sprite->height()));
  uvMin = Vector2(spriteRect.x, spriteRect.y) / size;
  uvMax = Vector2(spriteRect.x + spriteRect.z, spriteRect.y + spriteRect.w) / size;
}

UIRect Image::DrawRect(const UIRect& rect) const {
  if (!preserveAspect || !sprite) return rect;
  float sw = spriteRect.z > 0 ? spriteRect.z : static_cast<float>(sprite->width());
  float sh = spriteRect.w > 0 ? spriteRect.w : static_cast<float>(sprite->height());
  if (sw <= 0 || sh <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  float aspect = sw / sh;
  UIRect r = rect;
  // The rectangle is wider than the sprite, so height limits it and the spare width is split
  // evenly. A 100 x 50 sprite in 300 x 100 is drawn 200 wide, moved right by 50. The other branch
  // does the same for height.
  if (rect.width / rect.height > aspect) {
    r.width = rect.height * aspect;
    r.x = rect.x + (rect.width - r.width) * 0.5f;
  } else {
    r.height = rect.width / aspect;
    r.y = rect.y + (rect.height - r.height) * 0.5f;
  }
  return r;
}

void Image::Populate(UIDrawContext& ctx, const UIRect& rect) {
  Color c = drawColor();
  if (c.a * ctx.alpha() <= 0) return;
  const Texture2D* tex = sprite.get();
  UIRect r = DrawRect(rect);
  Vector2 uvMin, uvMax;
  UvRect(uvMin, uvMax);
  float fill = math::Clamp01(fillAmount);
  if (type == Type::Filled) {
    if (fill <= 0) return;
    // A full radial fill covers the whole rectangle, so it falls through to the plain quad.
    if (fillMethod == FillMethod::Radial360 && fill < 1) {
      PopulateRadial(ctx, r, uvMin, uvMax, c);
      return;
    }
    // Linear fills cut the rectangle (and its uvs) from the origin side.
    if (fillMethod == FillMethod::Horizontal) {
      float w = r.width * fill;
      // Filling from the far side moves the near edge, so the right edge stays put.
      if (fillOrigin == 1) r.x += r.width - w;
      r.width = w;
    } else if (fillMethod == FillMethod::Vertical) {
      float h = r.height * fill;
      if (fillOrigin == 1) r.y += r.height - h;
      r.height = h;
    }
  }
  // The rectangle before the linear cut, which the uvs are measured against. At fill 0.25 from the
  // left, the quad ends at a quarter of the sprite's width.
  UIRect full = DrawRect(rect);
  Vector2 pos[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  Vector2 uv[4];
  for (int i = 0; i < 4; ++i) uv[i] = UvAt(full, pos[i], uvMin, uvMax);
  ctx.AddQuad(tex, pos, uv, c);
}

void Image::PopulateRadial(UIDrawContext& ctx, const UIRect& r, Vector2 uvMin, Vector2 uvMax, const Color& c) {
  // Indexed by fillOrigin: bottom, right, top, left.
  static const float kOriginAngle[4] = {-kTwoPi / 4, 0, kTwoPi / 4, kTwoPi / 2};
  float start = kOriginAngle[std::clamp(fillOrigin, 0, 3)];
  float dir = fillClockwise ? -1.0f : 1.0f;
  float sweep = math::Clamp01(fillAmount) * kTwoPi;
  // Boundary points in sweep order: the start, every corner inside the sweep, the end.
  std::vector<std::pair<float, Vector2>> pts;
  pts.push_back({0.0f, EdgePoint(r, start)});
  Vector2 corners[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
  Vector2 centre = r.center();
  for (Vector2 k : corners) {
    float a = std::atan2(k.y - centre.y, k.x - centre.x);
    // How far the corner lies from the start in the sweep's direction, in 0 to one turn. The angle
    // difference can be as low as minus one turn, so two turns are added to keep fmod's input
    // positive.
    float off = std::fmod((a - start) * dir + 2 * kTwoPi, kTwoPi);
    if (off > 1e-5f && off < sweep) pts.push_back({off, k});
  }
  pts.push_back({sweep, EdgePoint(r, start + dir * sweep)});
  // The corners were tested in a fixed order, but the fan needs them by sweep. For a square filled
  // 0.25 clockwise from the top, the points are top middle, top right corner and right middle,
  // which gives two triangles.
  std::sort(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.first < b.first; });
  const Texture2D* tex = sprite.get();
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vector2 pos[3] = {centre, pts[i].second, pts[i + 1].second};
    Vector2 uv[3];
    for (int k = 0; k < 3; ++k) uv[k] = UvAt(r, pos[k], uvMin, uvMax);
    ctx.AddTriangle(tex, pos, uv, c);
  }
}

SERPENT_REGISTER(Image) {
  // The numbers must match the order of the enumerators in Image.
  RegisterEnum<Image::Type>({{"Simple", 0}, {"Filled", 1}});
  RegisterEnum<Image::FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  type.Base("Graphic");
  type.Field("sprite", &Image::sprite);
  type.Field("spriteRect", &Image::spriteRect);
  type.Field("type", &Image::type);
  // "type" is the component's own key in data files; this is the name that reaches the field.
  type.Field("imageType", &Image::type);
  type.Field("fillMethod", &Image::fillMethod);
  type.Field("fillOrigin", &Image::fillOrigin);
  type.Field("fillClockwise", &Image::fillClockwise);
  type.Field("fillAmount", &Image::fillAmount);
  type.Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace engine
