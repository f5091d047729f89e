// A node of a track spline: a position, the direction point the curve leaves it towards, and the
// up vector, mesh scale and roll the bent road takes there. Positions are in the space of the
// spline's object (metres).
//
// The setters raise Changed only on a real change, so the curves on both sides recompute their
// samples. Writing a field directly stores it without telling anyone; that is for nodes being
// built, before any curve uses them.
#pragma once

#include "engine/core/Event.h"
#include "engine/math/Math.h"

class SplineNode {
 public:
  SplineNode(const engine::Vector3& position, const engine::Vector3& direction);
  // Curves subscribe to a node by its address: a node is shared, never copied.
  SplineNode(const SplineNode&) = delete;
  SplineNode& operator=(const SplineNode&) = delete;

  void SetPosition(const engine::Vector3& value);
  void SetDirection(const engine::Vector3& value);
  void SetUp(const engine::Vector3& value);
  void SetScale(const engine::Vector2& value);
  void SetRoll(float degrees);

  engine::Vector3 position;
  engine::Vector3 direction;
  engine::Vector3 up{0, 1, 0};
  engine::Vector2 scale{1, 1};  // x: across the track, y: height
  float roll = 0;               // degrees about the track
  engine::Event<> Changed;
};
