// The rectangle of a UI object, laid out inside its parent's rectangle by anchors, pivot,
// anchored position and size delta (all in canvas units; anchors and pivot as fractions of the
// parent's and own size, y up). The object's Transform contributes scale and rotation about the
// pivot; its position is not used, the anchors place the rectangle.
//
// Canvas space: origin at the bottom left of the root canvas, in canvas units; the root canvas
// is as big as the window divided by its scale factor. Window pixels = canvas units * factor.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UIRect.h"

namespace engine {

class Canvas;
class SceneObject;
class Transform;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};  // pivot relative to the anchors' reference point
  Vector2 sizeDelta{100, 100};     // size minus the span of the anchors

  // Where an object's rectangle is: its local frame mapped into canvas space, and the rectangle
  // in that local frame (relative to the pivot).
  struct Frame {
    Matrix4 toCanvas{1.0f};
    UIRect rect;
  };
  // The root canvas: as big as the canvas, around the canvas object's pivot.
  static Frame CanvasFrame(const Canvas& canvas);
  // This rectangle inside a parent frame.
  Frame ChildFrame(const Frame& parent) const;
  // A UI object without a RectTransform keeps its parent's rectangle, moved by its Transform.
  static Frame PlainFrame(const Frame& parent, const Transform& transform);
  // The frame of any object, found by walking up to its root canvas (identity and an empty
  // rectangle at the top when there is none).
  static Frame FrameOf(const SceneObject& object);

  // Local rectangle, relative to the pivot.
  UIRect rect() const;
  Matrix4 localToCanvasMatrix() const;
  // Canvas units: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vector3 corners[4]) const;
  // The same corners in window pixels.
  void GetScreenCorners(Vector2 corners[4]) const;
  // A window-pixel point in the local frame; false when the rectangle is collapsed (scale 0).
  bool ScreenPointToLocalPoint(Vector2 screenPixels, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screenPixels) const;

  // Edges relative to the anchors.
  Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Size along one axis (0: x, 1: y) whatever the anchors span.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The root canvas above (or on) this object, if any.
  Canvas* canvas() const;
};

}  // namespace engine
