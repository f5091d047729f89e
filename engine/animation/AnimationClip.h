// A clip: key-framed motion of named bones over `length` seconds, loaded from JSON data
//   {"type": "AnimationClip", "length": 1.2, "loop": true,
//    "curves": [{"path": "Hips/Spine", "rotation": [[t, x, y, z], ...], "position": [[t, x, y, z], ...]}]}
// A path names a bone below the animated object (slash-separated, as Transform::Find takes it).
// Keys are offsets from the bone's rest pose, so one clip fits skeletons of other proportions:
// rotation keys are Euler angles in degrees turned on top of the rest rotation (bone space),
// position keys are metres added to the rest local position. Between keys values are
// interpolated linearly (rotations along the shortest arc); before the first and after the last
// key the end key holds.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

class AnimationClip : public Asset {
 public:
  struct RotationKey {
    float time;  // seconds
    Quaternion value;
  };
  struct PositionKey {
    float time;  // seconds
    Vector3 value;
  };
  struct Curve {
    std::string path;
    std::vector<RotationKey> rotation;
    std::vector<PositionKey> position;
  };

  float length = 1;  // seconds, > 0
  bool loop = false;
  std::vector<Curve> curves;

  // The clip's time for `seconds` since the clip started: wrapped when looping, else held at the end.
  float WrapTime(float seconds) const;
  // Offsets of one curve at clip time `t` (identity / zero where the curve has no keys).
  static Quaternion SampleRotation(const Curve& c, float t);
  static Vector3 SamplePosition(const Curve& c, float t);
};

}  // namespace engine
