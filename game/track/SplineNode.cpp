/*
 * Stores a spline node's values and raises Changed when a setter alters one.
 */
#include "game/track/SplineNode.h"

SplineNode::SplineNode(const engine::Vector3& position_, const engine::Vector3& direction_)
    : position(position_), direction(direction_) {}

void SplineNode::SetPosition(const engine::Vector3& value) {
  // An equal value returns early, so listeners don't recompute for nothing. As in the other
  // setters, the field is written before Changed is raised, so listeners read the new value.
  if (position == value) return;
  position = value;
  Changed.Raise();
}

void SplineNode::SetDirection(const engine::Vector3& value) {
  if (direction == value) return;
  direction = value;
  Changed.Raise();
}

void SplineNode::SetUp(const engine::Vector3& value) {
  if (up == value) return;
  up = value;
  Changed.Raise();
}

void SplineNode::SetScale(const engine::Vector2& value) {
  if (scale == value) return;
  scale = value;
  Changed.Raise();
}

void SplineNode::SetRoll(float degrees) {
  if (roll == degrees) return;
  roll = degrees;
  Changed.Raise();
}
