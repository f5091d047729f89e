// The snake's body: the ordered list of its segments from the head (index 0) to the tail (last).
// Creates the tail and the starting body segments when the level starts, inserts a body segment
// just ahead of the tail when the snake eats, and removes the rearmost body segment (a colour and
// shrink animation) when it is hurt. After every change the hinge chain is re-linked and the
// changed segments are re-skinned.
//
// Skinning: every segment's mesh is bound to its own bone and to the bones of the segments ahead
// and behind, with weights by the vertex's depth along the segment, so neighbouring meshes bend
// together at the joints. Bind poses and joint rest poses are taken with the chain laid out
// straight in a reference layout (along world −z from the origin, segments touching); the live
// pose of every segment is saved before and restored after, within the same call, so neither
// physics nor rendering ever sees the reference layout.
//
// Axis convention: a segment's local +z points towards the head.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {
class ObjectTemplate;
}

class S_Fragment;

class SnakeBuilder : public engine::Behaviour {
 public:
  static engine::Ref<SnakeBuilder> get;

  // Tuning.
  engine::Ref<S_Fragment> m_headFragment;                // the head, already in the scene
  std::shared_ptr<engine::ObjectTemplate> bodyFragment;  // template of every body segment
  // The tail's template (data field "tailFragment"); InitSnake puts the created tail in
  // tailFragment.
  std::shared_ptr<engine::ObjectTemplate> tailFragmentTemplate;
  engine::Ref<S_Fragment> tailFragment;
  float spring = 0;  // N·m/rad, handed to every segment's joint set-up
  float damper = 0;  // N·m·s/rad
  engine::Color damageColor{1, 1, 1, 1};
  engine::Color smallColor{0, 0, 0, 0};
  float zMultiplayer = 1;
  int startSegmentsCount = 3;

  // Run-time state.
  std::vector<engine::Ref<S_Fragment>> snakeFragments;
  // The pose snapshot, indexed like snakeFragments between SavePositions and LoadSnakePosition:
  // world positions (m), world rotations, velocities (m/s), angular velocities (rad/s), local scales.
  std::vector<engine::Vector3> fragPositions;
  std::vector<engine::Quaternion> fragRotation;
  std::vector<engine::Vector3> fragVelocity;
  std::vector<engine::Vector3> fragAngularVelocity;
  std::vector<engine::Vector3> fragScales;
  int fragmentID = 0;

  void InitSnake();
  void AddBodySegment();
  // Whether `segment` is one of this snake's live segments (hazards act only on those).
  bool Contains(const S_Fragment* segment) const;
  void RemoveBodySegment();
  engine::Routine IERemoveBodySegment();
  void AddFragmentInsideSnake();
  void SavePositions();
  void SetBindPose();
  void SetupHingedJoints();
  void ReskinDirtySegments();
  void ReskinSegmentAtIndex(int index);
  void SkinFragment(S_Fragment* m_fragment, S_Fragment* forwardFragment, S_Fragment* backFragment);
  // The own-bone weight of a vertex (mesh-local): 0.5 beyond |z| × zMultiplayer = 0.8, 0.8
  // beyond 0.1, else 1.
  float GetWidthByVertices(const engine::Vector3& vert) const;
  void LoadSnakePosition();

 protected:
  void Awake() override;
  void Update() override;
};
