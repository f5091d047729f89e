// One kind of item a generated level spreads along its track (a plain record of LevelData).
#pragma once

#include <memory>
#include <string>

namespace engine {
class ObjectTemplate;
}

class GeneratedObject {
 public:
  std::string name = "NoName";
  std::shared_ptr<engine::ObjectTemplate> item;
  int itemCount = 0;           // spread over the track; must be positive
  float zSize = 2;             // head start of the kind in the spacing test, m
  float randomAddScale = 0;    // upper bound of the random scale added
  float spawnStartDistance = 0;  // m along the motion spline before which none is placed
};
