/*
 * Keeps a list of the runtime's enabled canvases and flattens a canvas tree into nodes in drawing
 * order. Canvases join the list in OnEnable and leave it in OnDisable, and RootCanvases filters
 * and sorts it at each call. CollectNodes walks down from the canvas object, handing each child
 * its parent's frame and group state. Sizes start as output pixels and become canvas units when
 * divided by the scale factor.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"

namespace engine {

namespace {

// Enabled canvases of one runtime, so the renderer and the event system need not search the scene.
class CanvasList : public RuntimeModule {
 public:
  explicit CanvasList(Runtime&) {}
  std::vector<Canvas*> canvases;
};

// Shared by all runtimes and raised in Awake, so a canvas that wakes later has a higher number;
// RootCanvases breaks ties with it.
uint64_t g_nextOrder = 0;

}  // namespace

bool Canvas::isRootCanvas() const {
  const Transform* p = transform()->parent();
  return !p || !p->gameObject()->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // The climb does not stop at the first canvas found, so the outermost one wins.
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  auto* scaler = GetComponent<CanvasScaler>();
  return scaler ? scaler->ComputeScaleFactor(screenSize()) : 1.0f;
}

// On a 540 x 960 window with a 1080 x 1920 reference the scaler gives 0.5, so the canvas measures
// 1080 x 1920 units.
Vector2 Canvas::size() const { return screenSize() / scaleFactor(); }

Vector2 Canvas::screenSize() {
  // The overlay is drawn at the renderer's output size, so the layout uses exactly that.
  int w = Screen::width(), h = Screen::height();
  // Until the output has a size, the input system's size stands in, and without a runtime a fixed
  // portrait size does.
  if (w > 0 && h > 0) return Vector2(w, h);
  Runtime* r = Runtime::Current();
  return r ? r->Module<InputSystem>().screenSize() : Vector2(540, 960);
}

void Canvas::Awake() {
  order_ = ++g_nextOrder;
  if (Runtime* r = Runtime::Current()) {
    r->Module<EventSystem>();
    r->Module<UIRenderer>();
  }
}

void Canvas::OnEnable() {
  if (Runtime* r = Runtime::Current()) r->Module<CanvasList>().canvases.push_back(this);
}

void Canvas::OnDisable() {
  Runtime* r = Runtime::Current();
  if (!r) return;
  auto& list = r->Module<CanvasList>().canvases;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<Canvas*> Canvas::RootCanvases() {
  Runtime* r = Runtime::Current();
  if (!r) return {};
  std::vector<Canvas*> out;
  for (Canvas* c : r->Module<CanvasList>().canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // Canvases with sorting orders 0, 5 and 0, woken in that sequence, come out as first, third,
  // second.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->order_ < b->order_;
  });
  return out;
}

std::vector<Canvas::Node> Canvas::CollectNodes() {
  std::vector<Node> out;
  // Collect looks only at each object's own switch, so an inactive object above the canvas must be
  // caught here.
  if (!gameObject()->activeInHierarchy()) return out;
  Collect(gameObject(), {}, Node{}, true, out);
  return out;
}

void Canvas::Collect(SceneObject* obj, const RectTransform::Frame& parent, Node state, bool root,
                     std::vector<Node>& out) {
  // Returning before the children are visited leaves out the whole subtree.
  if (!obj->activeSelf()) return;
  state.object = obj;
  // The canvas object takes the frame of the whole canvas and ignores the empty parent frame
  // passed in; below it each frame builds on the parent's.
  if (root) state.frame = RectTransform::CanvasFrame(*this);
  else if (auto* rt = obj->GetComponent<RectTransform>()) state.frame = rt->ChildFrame(parent);
  else state.frame = RectTransform::PlainFrame(parent, obj->transform());
  // The state was passed by value, so changes reach this object and its descendants but not its
  // siblings. A group of alpha 0.5 under another of 0.5 gives 0.25; if it ignores its parents, it
  // gives 0.5.
  for (CanvasGroup* g : obj->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) {
      state.alpha = g->alpha;
      state.blocksRaycasts = g->blocksRaycasts;
      state.interactable = g->interactable;
    } else {
      state.alpha *= g->alpha;
      state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
      state.interactable = state.interactable && g->interactable;
    }
  }
  // Adding the object before its children puts parents first in drawing order, and lets hit
  // testing find the topmost node by reading the list backwards.
  out.push_back(state);
  RectTransform::Frame frame = state.frame;
  // Copy: a child list could change only from callbacks, but this walk must not care.
  std::vector<Transform*> children = obj->transform().children();
  for (Transform* c : children) Collect(c->gameObject(), frame, state, false, out);
}

SERPENT_REGISTER(Canvas) {
  // The numbers repeat the enum's own values, so a change to its order must be made here too.
  RegisterEnum<Canvas::RenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
  type.Field("renderMode", &Canvas::renderMode);
  type.Field("worldCamera", &Canvas::worldCamera);
  type.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
