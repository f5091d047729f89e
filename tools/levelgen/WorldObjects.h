// The text of a location's world objects as the level generator writes them into its template.
#pragma once

#include <string>
#include <vector>

#include "game/level/PlacementRules.h"

namespace levelgen {

// The "World objects" group of a location template (two-space indented at depth two).
std::string WorldObjectsText(const std::vector<Placed>& placed);

// A number as the data files write it: at most three decimals, no trailing zeros, no "-0".
std::string Num(float v);

// "2 walls, 1 bridge, 3 crates": what a location holds, in a fixed order.
std::string Summary(const std::vector<Placed>& placed);

}  // namespace levelgen
