// A wall or a bridge across the track: it sits beside a Destructionobject and breaks only under
// a fat snake. A fat head striking it breaks it (and counts as a kill); a thin head is knocked
// back by a wall and loses a segment, and only logged by a bridge. A head pressed on against it
// is judged again: swollen, it breaks it; thin, a wall knocks it back once its hit cool-down
// allows. The prop's own contact rule sees the same contacts unless its destroyOnCollide is off.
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
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 protected:
  void Awake() override;

 private:
  // The snake whose head this contact is, or null: static objects, the obstacle's own tree and
  // other bodies are not; a contact without a rigid body is an error when `reportBodiless`.
  SnakeController* StrikingSnake(const engine::Collision& collision, bool reportBodiless);
};
