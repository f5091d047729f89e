// Keeps the level's scenery from hiding the snake's head: every frame, each prop of the
// location's scenery group whose box comes within `clearance` of the sight line from the camera
// to the head is drawn see-through, faded down to `fadedAlpha`; once clear it fades back and
// gets its own material again. Sits on the game camera. Gameplay objects (walls, props the snake
// smashes, the track) are not scenery and are never faded: the player must see them.
//
// The box test is deliberately coarse (the prop's world box, grown by `clearance`): it catches a
// prop before the sight line reaches its mesh, so the fade is already well under way when the
// prop would cover the head.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Material;
class MeshRenderer;
struct Bounds;
}  // namespace engine

class SceneryFader : public engine::Behaviour {
 public:
  std::string sceneryName = "Scenery";  // the child of the location that holds its scenery
  float fadedAlpha = 0.25f;             // what is left of a prop in the way
  float fadeSeconds = 0.12f;            // real seconds from opaque to faded, and back
  float clearance = 1.5f;               // m around the sight line

  static engine::Ref<SceneryFader> get;

  // True when the segment from a to b passes through the box grown by `margin` metres on every
  // side (world space).
  static bool SegmentNearBox(const engine::Vector3& a, const engine::Vector3& b, const engine::Bounds& box,
                             float margin);

  // How many scenery props are being drawn see-through right now.
  int fadedCount() const;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Prop {
    engine::Ref<engine::MeshRenderer> renderer;
    std::shared_ptr<engine::Material> own;    // its material while opaque
    std::shared_ptr<engine::Material> ghost;    // see-through copy, made on its first fade
    std::shared_ptr<engine::Material> ghostOf;  // the material the copy was made from
    float alpha = 1;
  };
  void Collect();
  void Restore(Prop& p);

  engine::Ref<engine::SceneObject> location_;
  std::vector<Prop> props_;
};
