/*
 * Works out where UI rectangles lie by composing frames from the root canvas down to an object.
 * FrameOf recurses up through the parents and applies CanvasFrame, ChildFrame or PlainFrame at
 * each level. The rectangle, corner and hit-test queries all start from its result, and the screen
 * versions also apply the root canvas's scale factor. Frames are computed anew on each call, so
 * changes to a parent show at once, at a cost that grows with depth.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
// Scales first, then rotates. Position is left out because each caller supplies its own
// translation.
Matrix4 RotateScale(const Transform& t) {
  return glm::mat4_cast(t.localRotation()) * glm::scale(Matrix4(1.0f), t.localScale());
}
}  // namespace

RectTransform::Frame RectTransform::CanvasFrame(const Canvas& canvas) {
  Vector2 size = canvas.size();
  Vector2 pivot(0.5f, 0.5f);
  if (auto* rt = canvas.GetComponent<RectTransform>()) pivot = rt->pivot;
  // Puts the frame's origin at the pivot while canvas space starts at the bottom left. An 800 x
  // 600 canvas with a centred pivot gets a translation of (400, 300) and a rectangle starting at
  // (-400, -300), whose corner maps to (0, 0).
  Frame f;
  f.toCanvas = glm::translate(Matrix4(1.0f), Vector3(size * pivot, 0));
  f.rect = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
  return f;
}

RectTransform::Frame RectTransform::ChildFrame(const Frame& parent) const {
  const UIRect& p = parent.rect;
  // The anchors pick a box in the parent, which sizeDelta then grows or shrinks. In a parent 800
  // wide starting at x -400, anchors 0 to 1 with sizeDelta -20 give a width of 780; with pivot 0.5
  // and anchored position 0, the pivot lands at x 0 and the local rectangle starts at -390.
  Vector2 aMin = p.min() + p.size() * anchorMin;
  Vector2 aMax = p.min() + p.size() * anchorMax;
  Vector2 size = (aMax - aMin) + sizeDelta;
  Vector2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
  Frame f;
  f.rect = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
  f.toCanvas = parent.toCanvas * glm::translate(Matrix4(1.0f), Vector3(pivotPos, 0)) * RotateScale(*transform());
  return f;
}

RectTransform::Frame RectTransform::PlainFrame(const Frame& parent, const Transform& t) {
  Frame f;
  f.rect = parent.rect;
  f.toCanvas = parent.toCanvas * glm::translate(Matrix4(1.0f), t.localPosition()) * RotateScale(t);
  return f;
}

RectTransform::Frame RectTransform::FrameOf(const SceneObject& obj) {
  // Only a root canvas ends the walk; a nested one is laid out like any other object.
  if (auto* c = obj.GetComponent<Canvas>(); c && c->isRootCanvas()) return CanvasFrame(*c);
  const Transform* parent = obj.transform().parent();
  Frame pf = parent ? FrameOf(*parent->gameObject()) : Frame{};
  if (auto* rt = obj.GetComponent<RectTransform>()) return rt->ChildFrame(pf);
  return PlainFrame(pf, obj.transform());
}

UIRect RectTransform::rect() const { return FrameOf(*gameObject()).rect; }

Matrix4 RectTransform::localToCanvasMatrix() const { return FrameOf(*gameObject()).toCanvas; }

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Frame f = FrameOf(*gameObject());
  const UIRect& r = f.rect;
  Vector2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  for (int i = 0; i < 4; ++i) corners[i] = Vector3(f.toCanvas * Vector4(local[i], 0, 1));
}

void RectTransform::GetScreenCorners(Vector2 corners[4]) const {
  Vector3 c[4];
  GetWorldCorners(c);
  Canvas* cv = canvas();
  float k = cv ? cv->scaleFactor() : 1.0f;
  for (int i = 0; i < 4; ++i) corners[i] = Vector2(c[i]) * k;
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
  Canvas* cv = canvas();
  float k = cv ? cv->scaleFactor() : 1.0f;
  Matrix4 m = FrameOf(*gameObject()).toCanvas;
  // A collapsed frame has no inverse, so local is left untouched. A zero z scale counts as well,
  // since the determinant covers all three axes.
  if (std::abs(glm::determinant(m)) < 1e-12f) return false;
  local = Vector2(glm::inverse(m) * Vector4(screen / k, 0, 1));
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 local;
  return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  // Read before sizeDelta changes, since offsetMax is derived from it. With pivot 0.5, size 100
  // and position 0, moving the minimum from -50 to -30 gives size 80 and position 10, and the
  // maximum stays at 50.
  Vector2 max = offsetMax();
  sizeDelta = max - v;
  anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 min = offsetMin();
  sizeDelta = v - min;
  anchoredPosition = min + sizeDelta * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis < 0 || axis > 1) return;
  const Transform* parent = transform()->parent();
  Frame pf = parent ? FrameOf(*parent->gameObject()) : Frame{};
  // The part of the size that the anchors already provide. In a parent 800 wide with anchors 0 to
  // 1, asking for 300 stores a sizeDelta of -500, which ChildFrame adds back to 800.
  float span = pf.rect.size()[axis] * (anchorMax[axis] - anchorMin[axis]);
  sizeDelta[axis] = size - span;
}

Canvas* RectTransform::canvas() const {
  Canvas* c = gameObject()->GetComponentInParent<Canvas>();
  return c ? c->rootCanvas() : nullptr;
}

SERPENT_REGISTER(RectTransform) {
  type.Field("anchorMin", &RectTransform::anchorMin);
  type.Field("anchorMax", &RectTransform::anchorMax);
  type.Field("pivot", &RectTransform::pivot);
  type.Field("anchoredPosition", &RectTransform::anchoredPosition);
  type.Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
