/*
 * Routes pointer events to the UI objects beneath them. A down event raycasts the canvases and
 * settles which objects will get that pointer's release, click and drags; later events go to those
 * targets, and only the release raycasts again, to decide whether it was a click. The state of
 * each pointer lives in a map from its down to its up. Handlers may change the scene, so targets
 * are resolved again just before they are called.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {

namespace {

// Disabled handlers do not count, so FindHandler passes over them and goes on to the parents.
template <class I>
bool HasHandler(SceneObject* obj) {
  for (auto& c : obj->components())
    if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  return false;
}

// The nearest object from `from` upwards with an enabled handler of kind I.
template <class I>
SceneObject* FindHandler(SceneObject* from) {
  // A null start, from a raycast that hit nothing, gives null.
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
    if (HasHandler<I>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls every enabled handler of kind I on the object; a handler that throws is logged.
template <class I, class F>
void Send(SceneObject* obj, const char* what, F&& call) {
  if (!obj || !obj->activeInHierarchy()) return;
  // The targets are gathered first because a handler may add or remove components, which would
  // upset a loop over the live list. Each reference is read again before its call, so a component
  // that an earlier handler destroyed or disabled is skipped.
  std::vector<Ref<Component>> targets;
  for (auto& c : obj->components())
    if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    I* h = dynamic_cast<I*>(c);
    c->Guard(what, [&] { call(h); });
  }
}

}  // namespace

EventSystem::EventSystem(Runtime& runtime) : runtime_(runtime), input_(runtime.Module<InputSystem>()) {
  // After the input system's hook, which exists by now: routing reads what it applied.
  runtime_.AddHook(this);
}

EventSystem::~EventSystem() { runtime_.RemoveHook(this); }

// Canvases, nodes and graphics are each walked against the drawing order, so hits run from front
// to back and the first is the topmost.
std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screen) const {
  std::vector<Graphic*> hits;
  std::vector<Canvas*> canvases = Canvas::RootCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    float k = canvas->scaleFactor();
    if (k <= 0) continue;
    // From window pixels to canvas units: at a factor of 0.5, pixel 270 is unit 540.
    Vector2 p = screen / k;
    std::vector<Canvas::Node> nodes = canvas->CollectNodes();
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
      // The node already carries the combined switches of the groups above it, so no climb is
      // needed here.
      if (!n->blocksRaycasts) continue;
      std::vector<Graphic*> graphics = n->object->GetComponents<Graphic>();
      bool any = false;
      // Checked first so that nodes with nothing to hit are spared the matrix inverse.
      for (Graphic* g : graphics) any = any || (g->enabled() && g->raycastTarget);
      if (!any) continue;
      const Matrix4& m = n->frame.toCanvas;
      // Such a matrix has no usable inverse.
      if (std::abs(glm::determinant(m)) < 1e-12f) continue;  // collapsed (scale 0)
      // The w of 1 makes p a point, so the frame's translation is undone too; the result is in the
      // object's own space, where its rect is given.
      Vector2 local(glm::inverse(m) * Vector4(p, 0, 1));
      for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
        if ((*g)->enabled() && (*g)->raycastTarget && (*g)->Raycast(local, n->frame.rect)) hits.push_back(*g);
    }
  }
  return hits;
}

Graphic* EventSystem::RaycastTopmost(Vector2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front();
}

SceneObject* EventSystem::pressedObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.data.pointerPress.Get();
}

void EventSystem::OnInput() {
  // Input sources map reference pixels to the window through the input system's size: keep it
  // the size the UI is laid out at.
  Vector2 screen = Canvas::screenSize();
  input_.SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
  for (const PointerEvent& e : input_.pointerEvents()) Process(e);
}

void EventSystem::Process(const PointerEvent& e) {
  switch (e.type) {
    case PointerEventType::Down: {
      // A second down without an up between keeps the first press and its targets.
      if (pointers_.count(e.pointerId)) return;
      PointerState& st = pointers_[e.pointerId];
      st.data.pointerId = e.pointerId;
      st.data.position = st.data.pressPosition = e.position;
      st.data.delta = Vector2(0, 0);
      Graphic* hit = RaycastTopmost(e.position);
      SceneObject* obj = hit ? hit->gameObject() : nullptr;
      // Each kind of handler is searched for separately, so one press can serve several objects: a
      // button inside a draggable panel may take the down, up and click while the panel takes the
      // drag.
      st.downTarget = FindHandler<IPointerDownHandler>(obj);
      st.upTarget = FindHandler<IPointerUpHandler>(obj);
      st.clickTarget = FindHandler<IPointerClickHandler>(obj);
      st.dragTarget = FindHandler<IDragHandler>(obj);
      // This is what pressedObject reports: the object taking the down, or the one taking the
      // click if there is none.
      st.data.pointerPress = st.downTarget ? st.downTarget.Get() : st.clickTarget.Get();
      PointerEventData data = st.data;
      Send<IPointerDownHandler>(st.downTarget.Get(), "OnPointerDown", [&](IPointerDownHandler* h) { h->OnPointerDown(data); });
      return;
    }
    case PointerEventType::Move: {
      auto it = pointers_.find(e.pointerId);
      if (it == pointers_.end()) return;
      PointerState& st = it->second;
      // The delta must be taken before the stored position is overwritten: a move from (100, 50)
      // to (103, 50) gives (3, 0).
      st.data.delta = e.position - st.data.position;
      st.data.position = e.position;
      if (st.data.delta == Vector2(0, 0)) return;
      PointerEventData data = st.data;
      Send<IDragHandler>(st.dragTarget.Get(), "OnDrag", [&](IDragHandler* h) { h->OnDrag(data); });
      return;
    }
    case PointerEventType::Up: {
      auto it = pointers_.find(e.pointerId);
      if (it == pointers_.end()) return;
      // Copied out and erased before any handler runs, so a handler that asks for pressedObject
      // finds this pointer already up.
      PointerState st = it->second;
      pointers_.erase(it);
      st.data.delta = e.position - st.data.position;
      st.data.position = e.position;
      PointerEventData data = st.data;
      Send<IPointerUpHandler>(st.upTarget.Get(), "OnPointerUp", [&](IPointerUpHandler* h) { h->OnPointerUp(data); });
      // Read after the up handlers have run, so a target they destroyed gets no click.
      if (SceneObject* pressed = st.clickTarget.Get()) {
        Graphic* hit = RaycastTopmost(e.position);
        // The handler objects are compared, not the graphics: pressing a button's child label and
        // letting go over its background is still a click.
        if (hit && FindHandler<IPointerClickHandler>(hit->gameObject()) == pressed)
          Send<IPointerClickHandler>(pressed, "OnPointerClick", [&](IPointerClickHandler* h) { h->OnPointerClick(data); });
      }
      return;
    }
  }
}

}  // namespace engine
