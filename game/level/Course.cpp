#include "game/level/Course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace levelgen {

namespace {

constexpr float kPi = 3.14159265358979f;

Vector3 RightOf(float yawDegrees) { return Heading(yawDegrees + 90); }

// One cubic curve as the turtle planned it, with the arm its ends would like to have. An arc
// needs its arm to stay round; a straight (or a climb, straight seen from above) stays straight
// with any arm up to `maxArm`, so it gives way to the arc beside it.
struct Segment {
  Move::Kind kind;
  Vector3 end;
  float endYaw;
  float arm;
  bool flexible;
  float maxArm;
};

// The length of the polyline through `steps` even steps of the curve.
float PolylineLength(const CourseNode& a, const CourseNode& b, int steps) {
  float length = 0;
  Vector3 previous = a.position;
  for (int k = 1; k <= steps; ++k) {
    Vector3 q = CurvePoint(a, b, static_cast<float>(k) / static_cast<float>(steps));
    length += glm::distance(previous, q);
    previous = q;
  }
  return length;
}

// A curve measured as the game measures it: a polyline of 30 steps.
float GameCurveLength(const CourseNode& a, const CourseNode& b) { return PolylineLength(a, b, 30); }

// A curve of the main spline that turns back on itself would leave the snake's aim point behind
// the head for good.
void CheckGoesForward(const CourseNode& a, const CourseNode& b, float distance) {
  Vector3 previous = a.position;
  Vector3 previousStep(0);
  for (int k = 1; k <= 60; ++k) {
    Vector3 q = CurvePoint(a, b, static_cast<float>(k) / 60.0f);
    Vector3 step = q - previous;
    if (glm::dot(step, previousStep) < 0) {
      char at[96];
      std::snprintf(at, sizeof at, "the main spline doubles back at %.1f m", distance);
      throw std::runtime_error(at);
    }
    if (glm::length(step) > 1e-6f) previousStep = step;
    previous = q;
  }
}

// Where each piece's nodes lie along the main spline as the game builds it from the pieces: a
// start node at z = 0 leaving backwards, then every piece's nodes in order, each node's arm cut
// to 0.99 of the distance from the node before it when that is shorter.
void MeasureMainSpline(Course& course) {
  if (course.pieces.empty()) return;
  const CourseNode& first = course.pieces.front().nodes.front();
  CourseNode previous{Vector3(first.position.x, first.position.y, 0),
                      Vector3(first.direction.x, first.direction.y, -1)};
  bool havePrevious = false;
  float distance = 0;
  for (Piece& piece : course.pieces) {
    piece.mainAtNode.clear();
    for (const CourseNode& source : piece.nodes) {
      CourseNode node = source;
      if (havePrevious) {
        float gap = glm::distance(previous.position, node.position);
        Vector3 arm = node.direction - node.position;
        if (gap < glm::length(arm)) node.direction = node.position + glm::normalize(arm) * gap * 0.99f;
      }
      // The start node comes before the first node but is added after the cuts: no cut there.
      // Its curve leaves backwards on purpose; every other curve must keep going forward.
      if (havePrevious) CheckGoesForward(previous, node, distance);
      distance += GameCurveLength(previous, node);
      piece.mainAtNode.push_back(distance);
      previous = node;
      havePrevious = true;
    }
    piece.startDistance = piece.mainAtNode.front();
  }
  course.length = distance;
}

}  // namespace

float MainDistance(const Piece& piece, float s) {
  s = std::clamp(s, 0.0f, piece.length);
  for (size_t i = 0; i < piece.stretches.size(); ++i) {
    const Stretch& st = piece.stretches[i];
    if (s <= st.to || i + 1 == piece.stretches.size()) {
      float f = st.to > st.from ? (s - st.from) / (st.to - st.from) : 0;
      return piece.mainAtNode[i] + f * (piece.mainAtNode[i + 1] - piece.mainAtNode[i]);
    }
  }
  return piece.startDistance;
}

Vector3 Heading(float yawDegrees) {
  float r = yawDegrees * kPi / 180.0f;
  return Vector3(std::sin(r), 0, std::cos(r));
}

Vector3 CurvePoint(const CourseNode& a, const CourseNode& b, float t) {
  Vector3 p0 = a.position, p1 = a.direction, p2 = 2.0f * b.position - b.direction, p3 = b.position;
  float s = 1 - t;
  return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

PiecePoint PointAlong(const Piece& piece, float s) {
  s = std::clamp(s, 0.0f, piece.length);
  size_t i = 0;
  while (i + 1 < piece.stretches.size() && s > piece.stretches[i].to) ++i;
  const CourseNode& a = piece.nodes[i];
  const CourseNode& b = piece.nodes[i + 1];
  // Walk the curve in fine steps until its length reaches s.
  float left = s - piece.stretches[i].from;
  Vector3 previous = a.position;
  float t = 1;
  for (int k = 1; k <= 400; ++k) {
    float tk = static_cast<float>(k) / 400.0f;
    Vector3 q = CurvePoint(a, b, tk);
    float step = glm::distance(previous, q);
    if (step >= left) {
      t = tk - (step > 0 ? (step - left) / step : 0) / 400.0f;
      break;
    }
    left -= step;
    previous = q;
  }
  Vector3 ahead = CurvePoint(a, b, std::min(1.0f, t + 0.01f)) - CurvePoint(a, b, std::max(0.0f, t - 0.01f));
  return {CurvePoint(a, b, t), std::atan2(ahead.x, ahead.z) * 180.0f / kPi};
}

Course CourseThrough(const std::vector<CourseNode>& nodes, const std::vector<float>& mainAtNode, float mainLength,
                     bool narrow) {
  if (nodes.size() < 2 || mainAtNode.size() != nodes.size())
    throw std::invalid_argument("a course needs two nodes or more, each with its distance along the main spline");
  Piece piece;
  piece.narrow = narrow;
  piece.nodes = nodes;
  piece.mainAtNode = mainAtNode;
  piece.startDistance = mainAtNode.front();
  auto yawAt = [](const CourseNode& a, const CourseNode& b, float t) {
    Vector3 ahead = CurvePoint(a, b, std::min(1.0f, t + 0.01f)) - CurvePoint(a, b, std::max(0.0f, t - 0.01f));
    return std::atan2(ahead.x, ahead.z) * 180.0f / kPi;
  };
  piece.yaw = yawAt(nodes[0], nodes[1], 0);
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    const float turn = std::remainder(yawAt(nodes[i], nodes[i + 1], 1) - yawAt(nodes[i], nodes[i + 1], 0), 360.0f);
    const Move::Kind kind = std::fabs(turn) < 1 ? Move::Straight : (turn > 0 ? Move::Right : Move::Left);
    const float from = piece.length;
    piece.length += CurveLength(nodes[i], nodes[i + 1]);
    piece.stretches.push_back({kind, from, piece.length});
  }
  Course course;
  course.pieces.push_back(std::move(piece));
  course.length = mainLength;
  return course;
}

float CurveLength(const CourseNode& a, const CourseNode& b) { return PolylineLength(a, b, 200); }

Course LayCourse(const std::vector<PieceSpec>& specs, const Vector3& start, float gap, float firstArm) {
  Course course;
  Vector3 p = start;
  float yaw = 0;
  for (size_t pi = 0; pi < specs.size(); ++pi) {
    const PieceSpec& wanted = specs[pi];
    // Two pieces of a kind in a row would be one piece: the connectors assume the kinds alternate.
    if (pi > 0 && wanted.narrow == specs[pi - 1].narrow)
      throw std::invalid_argument("pieces " + std::to_string(pi) + " and " + std::to_string(pi + 1) + " are both " +
                                  (wanted.narrow ? "narrow" : "wide"));
    if (pi > 0) {
      // The gap: straight and level, bridged by a connector at its wide end.
      Vector3 next = p + Heading(yaw) * gap;
      if (wanted.narrow)
        course.connectors.push_back({p, yaw});
      else
        course.connectors.push_back({next, yaw + 180});
      p = next;
    }
    Piece piece;
    piece.narrow = wanted.narrow;
    piece.yaw = yaw;
    const Vector3 pieceStart = p;
    const float pieceYaw = yaw;
    std::vector<Segment> segments;
    for (const Move& m : wanted.moves) {
      switch (m.kind) {
        case Move::Straight:
          // Arms along a straight keep it straight at any length up to half of it.
          segments.push_back({m.kind, p + Heading(yaw) * m.a, yaw, m.a / 2, true, m.a * 0.9f});
          break;
        case Move::Climb:
          // Level at both ends: an S in height, steepest (1.5 × rise / length) half way.
          segments.push_back({m.kind, p + Heading(yaw) * m.a + Vector3(0, m.b, 0), yaw, m.a / 3, true, m.a / 2});
          break;
        case Move::Right:
        case Move::Left: {
          // Arcs in parts of at most 45 degrees, each a cubic with the usual circle arms.
          int parts = std::max(1, static_cast<int>(std::ceil(m.a / 45.0f - 1e-4f)));
          float step = m.a / static_cast<float>(parts);
          float arm = 4.0f / 3.0f * std::tan(step * kPi / 180.0f / 4.0f) * m.b;
          float sign = m.kind == Move::Right ? 1.0f : -1.0f;
          Vector3 centre = p + RightOf(yaw) * (sign * m.b);
          float y = yaw;
          for (int i = 0; i < parts; ++i) {
            y += sign * step;
            Vector3 pos = centre - RightOf(y) * (sign * m.b);
            pos.y = p.y;
            segments.push_back({m.kind, pos, y, arm, false, arm});
          }
          break;
        }
      }
      p = segments.back().end;
      yaw = segments.back().endYaw;
    }
    // Nodes: the piece's start, then each segment's end. A node has one arm for both of its
    // curves: what an arc beside it needs (within what a straight beside it allows), else the
    // shorter of what the straights ask for.
    std::vector<Vector3> positions{pieceStart};
    std::vector<float> yaws{pieceYaw};
    for (const Segment& s : segments) {
      positions.push_back(s.end);
      yaws.push_back(s.endYaw);
    }
    for (size_t i = 0; i < positions.size(); ++i) {
      std::vector<const Segment*> sides;
      if (i > 0) sides.push_back(&segments[i - 1]);
      if (i < segments.size()) sides.push_back(&segments[i]);
      float wanted = 1e9f, wantedByArcs = 1e9f, allowed = 1e9f;
      for (const Segment* side : sides) {
        wanted = std::min(wanted, side->arm);
        allowed = std::min(allowed, side->maxArm);
        if (!side->flexible) wantedByArcs = std::min(wantedByArcs, side->arm);
      }
      float arm = wantedByArcs < 1e9f ? std::min(wantedByArcs, allowed) : wanted;
      // The game joins the pieces with a curve from this piece's last arm to the next piece's
      // first, cutting only the latter to the gap: an end arm longer than the gap makes that
      // curve overshoot and double back. Ends are straights, which stay straight with short arms.
      if (i == 0 || i + 1 == positions.size()) arm = std::min(arm, gap / 3);
      if (pi == 0 && i == 0) arm = firstArm;
      piece.nodes.push_back({positions[i], positions[i] + Heading(yaws[i]) * arm});
    }
    for (size_t i = 0; i + 1 < piece.nodes.size(); ++i) {
      float from = piece.length;
      piece.length += CurveLength(piece.nodes[i], piece.nodes[i + 1]);
      piece.stretches.push_back({segments[i].kind, from, piece.length});
    }
    course.pieces.push_back(piece);
  }
  MeasureMainSpline(course);
  return course;
}

}  // namespace levelgen
