// A screen-space canvas: the root of a UI tree, drawn over the 3D view at full window size.
// Canvases draw in sort order (lowest first; equal orders in creation order); within a canvas
// parents draw before their children and later siblings over earlier ones. A canvas under another
// canvas is part of that canvas (it has no order of its own).
//
// Creating a canvas brings up the UI services of its runtime: the event system (pointer routing)
// and the UI renderer (draw lists for the renderer).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;
class SceneObject;

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

  // Every mode is drawn as a screen overlay; the camera is kept for code that asks for it.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  int sortingOrder = 0;
  // False: laid out and taking pointer input as ever, but not drawn (a replay plays through the
  // player's controls without showing them).
  bool drawn = true;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // Window pixels per canvas unit (from a CanvasScaler on this object; 1 without one).
  float scaleFactor() const;
  // Canvas size in canvas units.
  Vector2 size() const;
  // The renderer's output (the window), in pixels.
  static Vector2 screenSize();

  // One entry per active object of this canvas's tree, in drawing order, with its frame and the
  // combined state of the groups above it.
  struct Node {
    SceneObject* object = nullptr;
    RectTransform::Frame frame;
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
  };
  std::vector<Node> CollectNodes();

  // Enabled root canvases of the current runtime in drawing order.
  static std::vector<Canvas*> RootCanvases();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Collect(SceneObject* obj, const RectTransform::Frame& parent, Node state, bool root, std::vector<Node>& out);
  uint64_t order_ = 0;
};

}  // namespace engine
