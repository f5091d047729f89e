/*
 * Reads key-framed clips from JSON and samples their curves. A static object registers the reader
 * with the asset database at program start; the reader rejects keys that are out of order or
 * outside the clip, and the search for the surrounding keys relies on that order without checking
 * it. A player first maps its elapsed seconds to clip time with WrapTime, then samples each curve
 * at that time.
 */
#include "engine/animation/AnimationClip.h"

#include <cmath>

#include "engine/data/AssetDatabase.h"
#include "engine/data/DataValue.h"

namespace engine {

float AnimationClip::WrapTime(float seconds) const {
  // With a length of 1.2, 3.0 seconds gives 0.6 when looping and 1.2 when not. A looping clip at
  // exactly its length is back at 0.
  if (seconds <= 0) return 0;
  if (!loop) return seconds < length ? seconds : length;
  return std::fmod(seconds, length);
}

namespace {
// The pair of keys around `t` and the blend between them.
template <class Key>
void Around(const std::vector<Key>& keys, float t, size_t& a, size_t& b, float& u) {
  // Equal indices tell the caller to take that key as it is, without blending. The list must not
  // be empty, since index 0 is returned even then; both samplers check first.
  a = b = 0;
  u = 0;
  if (keys.size() < 2 || t <= keys.front().time) return;
  if (t >= keys.back().time) {
    a = b = keys.size() - 1;
    return;
  }
  // Here t lies strictly between the first and last key times, so the scan stops before the end of
  // the list. Keys at 0, 0.5 and 1 with t = 0.6 give a = 1, b = 2 and u = 0.2.
  size_t hi = 1;
  while (keys[hi].time < t) ++hi;
  a = hi - 1;
  b = hi;
  float span = keys[b].time - keys[a].time;
  u = span > 0 ? (t - keys[a].time) / span : 1.0f;
}

// Keys as [[time, x, y, z], ...] with times rising from zero and within the clip.
template <class Key, class Make>
std::vector<Key> ReadKeys(const DataValue& list, float length, Make make) {
  if (!list.isArray()) list.Expected("an array of [time, x, y, z] keys");
  std::vector<Key> keys;
  for (size_t i = 0; i < list.size(); ++i) {
    DataValue k = list[i];
    if (!k.isArray() || k.size() != 4) k.Expected("a key [time, x, y, z]");
    float t = k[0].AsFloat();
    if (t < 0 || t > length) k[0].Fail("key time " + std::to_string(t) + " lies outside the clip (0 to length)");
    // Equal times are refused as well, so neighbouring keys have a span above zero to divide by.
    if (!keys.empty() && t <= keys.back().time) k[0].Fail("key times must rise");
    keys.push_back({t, make(Vector3(k[1].AsFloat(), k[2].AsFloat(), k[3].AsFloat()))});
  }
  return keys;
}

std::shared_ptr<Asset> ReadClip(const DataValue& root, LoadContext&) {
  auto clip = std::make_shared<AnimationClip>();
  DataValue length = root.Required("length");
  clip->length = length.AsFloat();
  // Written as a negation so that NaN fails too. The length is checked before the curves because
  // key times are tested against it.
  if (!(clip->length > 0)) length.Fail("a clip's length must be above zero");
  if (root.Has("loop")) clip->loop = root["loop"].AsBool();
  DataValue curves = root.Required("curves");
  if (!curves.isArray()) curves.Expected("an array of curves");
  for (size_t i = 0; i < curves.size(); ++i) {
    DataValue c = curves[i];
    AnimationClip::Curve curve;
    curve.path = c.Required("path").AsString();
    // Rotation and position are each optional; a missing one leaves an empty list, which samples
    // as no offset.
    if (c.Has("rotation"))
      curve.rotation = ReadKeys<AnimationClip::RotationKey>(c["rotation"], clip->length,
                                                            [](const Vector3& e) { return math::Euler(e); });
    if (c.Has("position"))
      curve.position = ReadKeys<AnimationClip::PositionKey>(c["position"], clip->length, [](const Vector3& p) { return p; });
    clip->curves.push_back(std::move(curve));
  }
  if (root.Has("name")) clip->SetName(root["name"].AsString());
  return clip;
}

struct RegisterClipType {
  RegisterClipType() { AssetDatabase::RegisterJsonType("AnimationClip", ReadClip); }
} registerClipType;
}  // namespace

Quaternion AnimationClip::SampleRotation(const Curve& c, float t) {
  if (c.rotation.empty()) return Quaternion(1, 0, 0, 0);
  size_t a, b;
  float u;
  Around(c.rotation, t, a, b, u);
  return a == b ? c.rotation[a].value : math::Slerp(c.rotation[a].value, c.rotation[b].value, u);
}

Vector3 AnimationClip::SamplePosition(const Curve& c, float t) {
  if (c.position.empty()) return Vector3(0);
  size_t a, b;
  float u;
  Around(c.position, t, a, b, u);
  return a == b ? c.position[a].value : c.position[a].value + (c.position[b].value - c.position[a].value) * u;
}

}  // namespace engine
