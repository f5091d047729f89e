#include "game/level/PlacementRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace levelgen {

const Kind& KindOf(Thing t) {
  static const std::map<Thing, Kind> kinds = {
      {Thing::Wall, {"wall", "walls", "world/Wall.template.json", 0, 2.0f, 0.18f, false, "Bricks"}},
      {Thing::Bridge, {"bridge", "bridges", "world/Bridge.template.json", 0, 2.2f, 0.5f, false, "Deck"}},
      {Thing::Saw, {"saw", "saws", "world/DeathObstacle.template.json", 0, 0.45f, 0.55f, false, nullptr}},
      // Turned so that the row of spears runs along the road's edge.
      {Thing::Spears, {"spear trap", "spear traps", "world/SpearTrap.template.json", 90, 0.3f, 0.6f, false, nullptr}},
      {Thing::Fan, {"fan", "fans", "world/Fan.template.json", 0, 0.2f, 0.2f, true, nullptr}},
      {Thing::Boost, {"boost ring", "boost rings", "world/BoostCylinder.template.json", 0, 1.0f, 0.3f, false, nullptr}},
      {Thing::Barrel, {"barrel", "barrels", "world/ExplosiveBarrel.template.json", 0, 0.35f, 0.35f, true, nullptr}},
      {Thing::Crate, {"crate", "crates", "world/Crate.template.json", 0, 0.4f, 0.4f, false, "Crate"}},
      // Turned so that its two crates stand one behind the other.
      {Thing::CrateStack,
       {"crate stack", "crate stacks", "world/CrateStack.template.json", 90, 0.42f, 0.84f, false, nullptr}},
      {Thing::Column, {"column", "columns", "world/Column.template.json", 0, 0.38f, 0.38f, false, "Shaft"}},
      // Turned so that its planks run along the road.
      {Thing::Fence, {"fence", "fences", "world/Fence.template.json", 90, 0.08f, 0.8f, false, nullptr}},
      // Its reach: the saw's box swung 0.3 m round the pivot.
      {Thing::SawArm, {"swinging saw", "swinging saws", "levels/passages/SawArm.template.json", 0, 1.0f, 1.0f, false,
                       nullptr}},
      // Turned to blow to its right, across the road.
      {Thing::CrossFan, {"crosswind fan", "crosswind fans", "world/Fan.template.json", 90, 0.2f, 0.2f, true, nullptr}},
      {Thing::JumpRing, {"jump ring", "jump rings", "levels/passages/JumpRing.template.json", 0, 1.0f, 0.3f, false,
                         nullptr}},
      // Turned to face the snake coming up the road.
      {Thing::Person, {"character", "characters", "characters/Character%s.template.json", 180, 0.3f, 0.3f, false, nullptr}},
      {Thing::Cheering, {"cheering character", "cheering characters", "characters/CheeringCharacter%s.template.json",
                         180, 0.3f, 0.3f, false, nullptr}},
      // Its way points 1.5 m either side of the centre, the walker's capsule round each.
      {Thing::Walker, {"walker", "walkers", "world/CharacterCrossing.template.json", 0, 1.8f, 0.3f, false, nullptr}},
      {Thing::Cart, {"cart", "carts", "world/Cart.template.json", 0, 1.9f, 1.45f, false, nullptr}},
  };
  return kinds.at(t);
}

std::string TemplateFile(Thing t, int colourTurn) {
  static const char* const colours[] = {"Red", "Blue", "Green", "Yellow"};
  std::string file = KindOf(t).file;
  if (size_t colour = file.find("%s"); colour != std::string::npos) file.replace(colour, 2, colours[colourTurn % 4]);
  return file;
}

namespace {

// The rules of a fair course, in metres along the main spline unless said otherwise.
constexpr float kStartClear = 10;    // the snake gathers speed
constexpr float kFinishClear = 3;    // the finish run
constexpr float kSwellRoom = 5;      // from a saw to a wall: release and swell
// From the end of a narrow piece to a wall: the body must be well out of the channel too, or
// the stop at the wall piles it up behind the head and jams it there.
constexpr float kChannelRoom = 12;
// From a wall or a bridge to the next thin stretch: its heavy fragments lie about for two
// seconds, and a thin snake that meets them gets stuck; a fat one ploughs through first.
constexpr float kDebrisRoom = 8;
constexpr float kSawThinHalf = 1.5f; // a saw asks for a thin snake this far either side of it
constexpr float kWallSpacing = 6;    // walls apart: the snake stops at each and speeds up again
constexpr float kFoodClear = 1.5f;   // walls, bridges, carts and people keep off the food
// People keep this far from walls, bridges and carts: knocked down, they would lie in the
// fragments, and a snake stopped at a wall would trample them before it swells.
constexpr float kPeopleClear = 1.5f;
// A cart asks for a fat snake at speed: not before it has run this far (and eaten once), and
// not so near the finish that the body, piled up behind it, reaches the platform still in a heap.
constexpr float kCartFrom = 20;
constexpr float kCartFinishClear = 25;
constexpr float kCartStraight = 4;
// People keep out of a fan's wind, before it as well (knocked down, their limbs are blown along
// the channel ahead of the snake), and as far from a boost or jump ring (the snake comes fast and
// lands on them).
constexpr float kPeopleWindClear = 10;
// People stand apart: struck together, their limbs pile up under the snake.
constexpr float kPeopleApart = 6;  // a cart stands on a straight this long (its wheels stay on the road)
// A barrel's blast (5 m) must not clear a wall or a bridge, nor scatter a fence's planks (3D).
constexpr float kBlastClear = 6;
constexpr float kSpearsAfterWall = 4;  // fragments and the knock-back throw the head about
// The head's reach sideways from the road centre: a fat snake weaves to about 0.38 m with a
// 0.45 m radius; a thin one stays within about 0.2 m with a 0.24 m radius.
constexpr float kFatReach = 0.85f;
constexpr float kThinReach = 0.45f;
constexpr float kSpearsMargin = 0.3f;  // a spear trap stays this far beyond a fat head's reach
// Fans stand off the road on its left: their wind blows along the road over it.
constexpr float kFanPoleMin = 2.3f, kFanPoleMax = 2.6f;
constexpr float kBesideMax = 2.8f;  // how far out a column beside the road may stand
constexpr float kFanReachFrom = 0.5f, kFanReachTo = 4.3f;  // the wind's span right of the pole
constexpr float kFanWindFrom = 0.5f, kFanWindTo = 8.5f;    // and ahead of it, along the track
constexpr float kNarrowHalfWidth = 0.5f;  // the narrow channel, centre to a wall
// A swinging saw (levels/passages/SawArm.template.json): its box (half extents across and along
// when the arm points across the road) swung this far round the pivot.
constexpr float kArmRadius = 0.3f, kSawHalfAcross = 0.45f, kSawHalfAlong = 0.55f;

// The nearest the swinging saw's box comes to the road centre, over a whole turn (m from the centre).
float ArmInnerEdge(float pivotLateral) {
  float inner = 1e9f;
  for (int k = 0; k < 360; ++k) {
    float t = static_cast<float>(k) * 3.14159265f / 180.0f;
    float c = std::fabs(std::cos(t)), sn = std::fabs(std::sin(t));
    float centre = std::fabs(pivotLateral) - kArmRadius * std::cos(t);
    inner = std::min(inner, centre - (kSawHalfAcross * c + kSawHalfAlong * sn));
  }
  return inner;
}

// A cart stops the snake as a wall does, and the same rules keep it fair.
bool WallLike(Thing t) { return t == Thing::Wall || t == Thing::Cart; }
bool Spans(Thing t) { return WallLike(t) || t == Thing::Bridge; }
bool IsPerson(Thing t) { return t == Thing::Person || t == Thing::Cheering || t == Thing::Walker; }

// How far a food item must lie from the object's middle along the track (0: no rule). A cart
// keeps its whole bed off the food.
float FoodClearOf(Thing t) {
  if (t == Thing::Cart) return kFoodClear + KindOf(t).halfAlong;
  if (t == Thing::Wall || t == Thing::Bridge || IsPerson(t)) return kFoodClear;
  return 0;
}

struct Fail {
  std::string what;
  [[noreturn]] void operator()(const std::string& rule) const { throw std::invalid_argument(what + ": " + rule); }
};

std::string Describe(const Placed& p) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s on piece %zu, %.1f m into it, at %.1f m (lateral %.2f m)", KindOf(p.thing).name,
                p.piece + 1, p.along, p.distance, p.lateral);
  return buf;
}

bool Crosses(const Piece& piece, float from, float to, bool (*kind)(Move::Kind)) {
  for (const Stretch& s : piece.stretches)
    if (kind(s.kind) && s.to > from && s.from < to) return true;
  return false;
}
bool OnClimb(const Piece& piece, float from, float to) {
  return Crosses(piece, from, to, [](Move::Kind k) { return k == Move::Climb; });
}
bool OnBend(const Piece& piece, float from, float to) {
  return Crosses(piece, from, to, [](Move::Kind k) { return k == Move::Right || k == Move::Left; });
}

// Where the snake has to be thin: the narrow pieces and past the saws.
struct Thin {
  float from, to, room;  // room: how far past its end a wall may first stand
};
std::vector<Thin> ThinStretches(const Course& course, const std::vector<Placed>& placed) {
  std::vector<Thin> thin;
  for (const Piece& p : course.pieces)
    if (p.narrow) thin.push_back({p.startDistance, p.mainAtNode.back(), kChannelRoom});
  for (const Placed& p : placed)
    if (p.thing == Thing::Saw || p.thing == Thing::SawArm) thin.push_back({p.distance - kSawThinHalf, p.distance + kSawThinHalf, kSwellRoom});
  return thin;
}

void CheckOne(const Course& course, const std::vector<Placed>& placed, const Placed& p, const std::vector<Thin>& thin,
              const Road& road, const FoodLine& food) {
  const float roadHalf = road.halfWidth;
  const Kind& k = KindOf(p.thing);
  const Piece& piece = course.pieces[p.piece];
  const Fail fail{Describe(p)};
  const float s = p.along;
  const float lat = std::fabs(p.lateral);
  if (p.distance < kStartClear) fail("too near the start");
  if (p.distance > course.length - kFinishClear) fail("too near the finish");
  if (piece.narrow && !k.onNarrow) fail("does not fit on a narrow piece");
  // Objects turn only about y: on a climb they would stand askew in the slope.
  if (p.thing != Thing::Fan && p.thing != Thing::CrossFan && OnClimb(piece, s - k.halfAlong - 0.5f, s + k.halfAlong + 0.5f))
    fail("stands on a climb");

  switch (p.thing) {
    case Thing::SawArm:
      if (ArmInnerEdge(p.lateral) < kThinReach) fail("a thin snake on the centre line cannot pass its swing");
      if (ArmInnerEdge(p.lateral) > kFatReach) fail("swings clear of a fat snake: no hazard at all");
      if (lat > roadHalf) fail("its pivot belongs on the road");
      break;
    case Thing::Cart:
      if (p.distance < kCartFrom) fail("too near the start for a cart");
      if (p.distance > course.length - kCartFinishClear) fail("too near the finish for a cart");
      if (Crosses(piece, s - kCartStraight / 2, s + kCartStraight / 2, [](Move::Kind m) { return m != Move::Straight; }))
        fail("does not stand on a straight");
      [[fallthrough]];
    case Thing::Wall:
    case Thing::Bridge:
    case Thing::JumpRing:
    case Thing::Boost:
    case Thing::Walker:
      if (lat > 0.01f) fail("belongs across the middle of the road");
      break;
    case Thing::Person:
    case Thing::Cheering:
      if (lat > 0.5f) fail("stands too far from the centre line");
      break;
    case Thing::CrossFan:
    case Thing::Fan:
      if (p.lateral > -kFanPoleMin || p.lateral < -kFanPoleMax) fail("a fan stands just off the road's left edge");
      if (p.lateral + kFanReachFrom > -0.5f || p.lateral + kFanReachTo < 0.5f) fail("its wind misses the road");
      // The wind blows straight on; where the road bends under it, it pins a thin snake on the
      // outer wall.
      if (p.thing == Thing::Fan && OnBend(piece, s + kFanWindFrom, s + kFanWindTo)) fail("its wind blows over a bend");
      break;
    case Thing::Saw:
      // Avoidable: a thin snake on the centre line passes it, a weaving fat one may not.
      if (lat - k.halfAcross < kThinReach) fail("a thin snake on the centre line cannot pass it");
      if (lat + k.halfAcross > roadHalf) fail("does not fit on the road");
      break;
    case Thing::Spears:
      // Deadly: clear of the fat snake's weave as well.
      if (lat - k.halfAcross < kFatReach + kSpearsMargin) fail("a snake on the centre line would touch it");
      if (lat + k.halfAcross > roadHalf) fail("does not fit on the road");
      break;
    case Thing::Fence:
      if (lat - k.halfAcross < roadHalf || lat + k.halfAcross > roadHalf + road.curbWidth)
        fail("belongs on the curb");
      break;
    case Thing::Column:
      if (lat - k.halfAcross < roadHalf + road.curbWidth || lat > kBesideMax) fail("belongs just beside the road");
      break;
    default:
      if (lat + k.halfAcross > (piece.narrow ? kNarrowHalfWidth : roadHalf)) fail("does not fit on the road");
      break;
  }

  if (const float clear = FoodClearOf(p.thing); clear > 0)
    for (float f = food.first; f < course.length; f += food.step)
      if (std::fabs(f - p.distance) < clear) fail("hides a food item");
  if (IsPerson(p.thing)) {
    // Knocked off a raised road, one falls far, with no ground near enough to stand up on, and
    // its limbs tumble down the slope ahead of the snake.
    if (p.position.y > road.surface + 0.05f) fail("stands on a raised stretch");
    for (const Placed& q : placed)
      if (Spans(q.thing) && std::fabs(q.distance - p.distance) < kPeopleClear + KindOf(q.thing).halfAlong)
        fail(std::string("too close to a ") + KindOf(q.thing).name);
      else if ((q.thing == Thing::Fan || q.thing == Thing::CrossFan) && std::fabs(q.distance - p.distance) < kPeopleWindClear)
        fail("in a fan's wind");
      else if (IsPerson(q.thing) && &q != &p && std::fabs(q.distance - p.distance) < kPeopleApart)
        fail("too close to another person");
      else if ((q.thing == Thing::JumpRing || q.thing == Thing::Boost) && std::fabs(q.distance - p.distance) < kPeopleWindClear)
        fail("where the snake is thrown or sped up");
  }
  // A knocked-down person lies about like a wall's fragments, and a thin snake gets caught on it.
  if (Spans(p.thing) || IsPerson(p.thing)) {
    for (const Thin& t : thin) {
      if (p.distance > t.from - kDebrisRoom && p.distance <= t.from)
        fail("too close before a stretch that asks for a thin snake (its debris)");
      if (WallLike(p.thing) && p.distance > t.from && p.distance < t.to + t.room)
        fail("too soon after a stretch that asks for a thin snake");
    }
  }
  if (WallLike(p.thing)) {
    for (const Placed& q : placed)
      if (&q != &p && WallLike(q.thing) && std::fabs(q.distance - p.distance) < kWallSpacing)
        fail("too close to another wall");
  }
  if (Spans(p.thing) || p.thing == Thing::Fence) {
    for (const Placed& q : placed)
      if (q.thing == Thing::Barrel && glm::distance(q.position, p.position) < kBlastClear)
        fail("within a barrel's blast");
  }
  if (p.thing == Thing::Spears) {
    for (const Placed& q : placed)
      if (WallLike(q.thing) && p.distance > q.distance - 1 && p.distance < q.distance + kSpearsAfterWall)
        fail("too close after a wall");
  }
  // Nothing stands in another. Fans stand off the road; walls span it and so clash with
  // anything beside them.
  for (const Placed& q : placed) {
    if (&q == &p || q.thing == Thing::Fan || p.thing == Thing::Fan || q.thing == Thing::CrossFan || p.thing == Thing::CrossFan)
      continue;
    const Kind& kq = KindOf(q.thing);
    bool along = std::fabs(q.distance - p.distance) < k.halfAlong + kq.halfAlong + 0.1f;
    bool across = std::fabs(q.lateral - p.lateral) < k.halfAcross + kq.halfAcross + 0.05f;
    if (along && across) fail(std::string("overlaps a ") + kq.name);
  }
}

}  // namespace

Placed PlaceAt(const Course& course, size_t pi, float s, const Put& put, const Road& road) {
  const Piece& piece = course.pieces[pi];
  PiecePoint at = PointAlong(piece, s);
  Vector3 right = Heading(at.yaw + 90);
  Vector3 position = at.position + right * put.lateral + Vector3(0, road.surface, 0);
  if (put.thing == Thing::Fence) position.y += road.curbHeight;
  return {put.thing, pi, s, position, at.yaw, put.lateral, MainDistance(piece, s)};
}

std::vector<Placed> PlaceObjects(const Course& course, const std::vector<std::vector<Put>>& puts, const Road& road,
                                 const FoodLine& food) {
  if (puts.size() > course.pieces.size())
    throw std::invalid_argument("world objects for " + std::to_string(puts.size()) + " pieces on a course of " +
                                std::to_string(course.pieces.size()));
  std::vector<Placed> out;
  for (size_t pi = 0; pi < puts.size(); ++pi) {
    const Piece& piece = course.pieces[pi];
    for (const Put& put : puts[pi]) {
      for (int i = 0; i < std::max(1, put.count); ++i) {
        float s = (put.at < 0 ? piece.length + put.at : put.at) + static_cast<float>(i) * put.spacing;
        if (s < 0 || s > piece.length) {
          char buf[160];
          std::snprintf(buf, sizeof buf, "%s at %.1f m of piece %zu, which is %.1f m long", KindOf(put.thing).name, s,
                        pi + 1, piece.length);
          throw std::invalid_argument(buf);
        }
        if (Spans(put.thing)) {
          const float clear = FoodClearOf(put.thing);
          float d = MainDistance(piece, s);
          for (float f = food.first; f < course.length; f += food.step)
            if (std::fabs(f - d) < clear + 0.05f) {
              float ahead = f + clear + 0.1f - d, behind = f - clear - 0.1f - d;
              s = std::clamp(s + (std::fabs(ahead) < std::fabs(behind) ? ahead : behind), 0.0f, piece.length);
            }
        }
        out.push_back(PlaceAt(course, pi, s, put, road));
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
  return out;
}

Across LateralSpan(Thing t, const Road& road) {
  const Kind& k = KindOf(t);
  switch (t) {
    case Thing::Wall:
    case Thing::Bridge:
    case Thing::Boost:
    case Thing::JumpRing:
    case Thing::Walker:
    case Thing::Cart:
      return {0, 0};
    case Thing::Person:
    case Thing::Cheering:
      return {0, 0.5f};
    case Thing::Saw:
      return {kThinReach + k.halfAcross, road.halfWidth - k.halfAcross};
    case Thing::SawArm:
      return {1.4f, 1.4f};  // its swing reaches a fat snake and spares a thin one
    case Thing::Spears:
      return {kFatReach + kSpearsMargin + k.halfAcross, road.halfWidth - k.halfAcross};
    case Thing::Fence:
      return {road.halfWidth + k.halfAcross, road.halfWidth + road.curbWidth - k.halfAcross};
    case Thing::Column:
      return {road.halfWidth + road.curbWidth + k.halfAcross, kBesideMax};
    case Thing::Fan:
    case Thing::CrossFan:
      return {kFanPoleMin, kFanPoleMax, true};
    case Thing::Barrel:  // its blast hurts: out of a fat snake's weave
      return {kFatReach + k.halfAcross, road.halfWidth - k.halfAcross};
    default:
      return {kThinReach + k.halfAcross, road.halfWidth - k.halfAcross};
  }
}

std::string Unfairness(const Course& course, const std::vector<Placed>& placed, const Placed& candidate,
                       const Road& road, const FoodLine& food) {
  std::vector<Placed> with = placed;
  with.push_back(candidate);
  try {
    CheckOne(course, with, with.back(), ThinStretches(course, with), road, food);
    // The newcomer may break a rule of one already there (a wall after a new saw).
    for (size_t i = 0; i + 1 < with.size(); ++i) CheckOne(course, with, with[i], ThinStretches(course, with), road, food);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return {};
}

void CheckPlacement(const Course& course, const std::vector<Placed>& placed, const Road& road, const FoodLine& food) {
  const std::vector<Thin> thin = ThinStretches(course, placed);
  for (const Placed& p : placed) CheckOne(course, placed, p, thin, road, food);
}

void PlaceCrowd(const Course& course, std::vector<Placed>& placed, const Crowd& crowd, const Road& road,
                const FoodLine& food) {
  // The most particular first: carts, then walkers, then people.
  std::vector<Put> wanted;
  std::vector<std::pair<int, int>> share;  // which of how many of its kind
  for (int i = 0; i < crowd.carts; ++i) wanted.push_back({Thing::Cart, 0}), share.push_back({i, crowd.carts});
  for (int i = 0; i < crowd.walkers; ++i) wanted.push_back({Thing::Walker, 0}), share.push_back({i, crowd.walkers});
  // Standing and cheering by turns, a little either side of the centre line.
  const float laterals[] = {0.3f, -0.3f, 0, -0.45f, 0.45f};
  for (int i = 0; i < crowd.people; ++i) {
    wanted.push_back({i % 2 ? Thing::Cheering : Thing::Person, 0, laterals[i % 5]});
    share.push_back({i, crowd.people});
  }
  const float from = kStartClear, to = course.length - kFinishClear;
  for (size_t w = 0; w < wanted.size(); ++w) {
    const float target = from + (to - from) * (static_cast<float>(share[w].first) + 0.5f) / static_cast<float>(share[w].second);
    const std::vector<Thin> thin = ThinStretches(course, placed);
    std::vector<Placed> spots;
    for (size_t pi = 0; pi < course.pieces.size(); ++pi)
      if (!course.pieces[pi].narrow)
        for (float s = 0; s <= course.pieces[pi].length; s += 0.25f) spots.push_back(PlaceAt(course, pi, s, wanted[w], road));
    std::stable_sort(spots.begin(), spots.end(), [&](const Placed& a, const Placed& b) {
      return std::fabs(a.distance - target) < std::fabs(b.distance - target);
    });
    bool found = false;
    for (const Placed& spot : spots) {
      try {
        CheckOne(course, placed, spot, thin, road, food);
      } catch (const std::invalid_argument&) {
        continue;
      }
      placed.push_back(spot);
      found = true;
      break;
    }
    if (!found) throw std::invalid_argument(std::string("no room for another ") + KindOf(wanted[w].thing).name);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
}

}  // namespace levelgen
