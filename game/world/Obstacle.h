// A wall or a bridge across the track: it sits beside a Destructionobject and breaks only under
// a fat snake. A fat head striking it breaks it (and counts as a kill); a thin head is knocked
// back by a wall and loses a segment, and only logged by a bridge. The prop's own contact rule
// sees the same contacts unless its destroyOnCollide is off.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Destructionobject;
class SnakeController;

class Obstacle : public engine::Behaviour {
 public:
  enum class EObstacleType : int { Wall = 0, Bridge = 1 };

  engine::Ref<Destructionobject> destructionobject;  // on the same object, found on creation
  EObstacleType obstacleType = EObstacleType::Wall;
  bool isDestroyed = false;  // a bridge broken by weight

  void DestroyBySize(SnakeController* snake, const engine::Collision& collision);
  // Breaks a bridge under a fat snake, once.
  void CheckSnakeWeight();

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 protected:
  void Awake() override;
};
