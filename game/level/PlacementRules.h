// The world objects a level generator puts along a course (walls, bridges, hazards, barrels,
// side props), the rules that keep a location winnable by a player who thins on narrow pieces
// and past saws and swells before walls, and their text in a location template.
//
// A placement names its piece and a point along it; "lateral" is measured from the road centre,
// positive to the right (m). Every object stands on the road floor (a fence on the curb), turned
// along the track.
//
// Where each kind goes: walls, bridges and boost rings across the middle; saws just off the
// centre line, where a weaving fat head clips them and a thin one passes; spear traps and barrels
// at the edges, spear traps clear of the fat head's weave; crates at the edges, where the weaving
// body knocks them over (their fragments shrink away); fences on the curb and columns just beside
// the road, where blasts and a swinging body reach them; fans off the left edge, their wind over
// the road. The body's rear swings out almost to the curbs, so nothing that stays behind once
// struck (a column's base, a fence's planks) stands on the road. People stand near the middle,
// facing the snake, and are knocked down as it passes (triggers: they never stop it); walkers pace
// across wide straights; carts with passengers span the road like walls and are smashed fat.
#pragma once

#include <string>
#include <vector>

#include "game/level/Course.h"

namespace levelgen {

// SawArm: a saw swung round a pivot beside the road by a rotator. CrossFan: a fan turned to blow
// across the road from its left. JumpRing: a boost ring tipped up, that throws the snake.
// Person: a standing character, Cheering: a cheering one (their colours taken in turn). Walker:
// a character pacing between two way points across the road. Cart: a cart with passengers.
enum class Thing {
  Wall, Bridge, Saw, Spears, Fan, Boost, Barrel, Crate, CrateStack, Column, Fence, SawArm, CrossFan, JumpRing,
  Person, Cheering, Walker, Cart
};

struct Put {
  Thing thing;
  float at;           // m along the piece; negative: from its end
  float lateral = 0;  // m right of the centre
  int count = 1;      // a row of `count` along the track...
  float spacing = 0;  // ...this far apart (m)
};

// One object as placed: where it stands and where along the main spline it lies.
struct Placed {
  Thing thing;
  size_t piece;
  float along;       // m along its piece
  Vector3 position;  // on the road floor (world, m)
  float yaw;         // degrees, along the track (before the object's own turn)
  float lateral;     // m
  float distance;    // m along the main spline
};

// The wide road's cross-section as the objects see it (m).
struct Road {
  float halfWidth;   // centre to the inner face of a curb
  float curbHeight;  // above the floor
  float curbWidth;
  float surface;     // height of the floor relative to the spline (below it: negative)
};

// Where the snake meets food along the main spline: the first item, then every step (m).
struct FoodLine {
  float first;
  float step;
};

// Expands the rows and finds each object's place on its piece; `puts[i]` belongs to piece i.
// A fence stands on the curb, lifted onto it.
// Walls and bridges that would hide a food item are moved along their piece, the shorter way, until
// they clear it.
std::vector<Placed> PlaceObjects(const Course& course, const std::vector<std::vector<Put>>& puts, const Road& road,
                                 const FoodLine& food);

// How many people, walkers and carts a location wants among its other objects.
struct Crowd {
  int people = 0;  // standing and cheering characters, by turns
  int walkers = 0;
  int carts = 0;
};

// Adds the crowd to `placed` where the rules allow, spread along the course: for each one, the
// free spot on a wide piece nearest its share of the course. Throws std::invalid_argument when one
// finds no room.
void PlaceCrowd(const Course& course, std::vector<Placed>& placed, const Crowd& crowd, const Road& road,
                const FoodLine& food);

// Throws std::invalid_argument naming the object and the rule it breaks when a placement is
// unfair, fits nowhere, or leaves the snake something to get caught on.
void CheckPlacement(const Course& course, const std::vector<Placed>& placed, const Road& road, const FoodLine& food);

// What a generator knows of each kind of world object: its template file, its extra turn about y
// (degrees, on top of the track's heading), its half extents across and along the track (m), and
// whether it may stand on a narrow piece. A file with "%s" in it comes in colours, taken in turn.
struct Kind {
  const char* name;
  const char* plural;
  const char* file;
  float turn;
  float halfAcross;
  float halfAlong;
  bool onNarrow;
  const char* fractureObject;  // the child whose fracture seed each copy varies, or null
};
const Kind& KindOf(Thing t);
// The template file of kind `t`; kinds that come in colours take the `colourTurn`-th in turn.
std::string TemplateFile(Thing t, int colourTurn);

// One object of `put` at `s` metres along piece `pi`, on the road floor.
Placed PlaceAt(const Course& course, size_t pi, float s, const Put& put, const Road& road);

// Empty when `candidate` may join `placed` under the rules of CheckPlacement, else the rule it breaks.
std::string Unfairness(const Course& course, const std::vector<Placed>& placed, const Placed& candidate,
                       const Road& road, const FoodLine& food);

// Where across the road the rules let an object of kind `t` stand: `near` to `far` metres from
// the centre, on either side or on the left only (near = far = 0: on the centre line).
struct Across {
  float near, far;
  bool leftOnly = false;
};
Across LateralSpan(Thing t, const Road& road);

}  // namespace levelgen
