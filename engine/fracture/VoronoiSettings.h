// How a prop is cut into Voronoi cells: how many, and how strongly they crowd around the
// fracture centre.
#pragma once

namespace engine {

struct VoronoiSettings {
  // Cells, and so fragments, per cut (at least 1).
  int cellCount = 20;
  // 0..1. Each cell's seed is drawn evenly inside the prop and then moved towards the centre by
  // a random fraction of up to this much, so cells are small near the centre and large far
  // from it. 0 spreads the cells evenly.
  float centerBias = 0;
};

}  // namespace engine
