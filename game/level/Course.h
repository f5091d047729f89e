// A location's course as the level generator lays it: a turtle that walks straights, arcs,
// climbs and falls from the start of the first track piece, and writes each piece's nodes
// (world space, metres) the way the game's spline reads them: a position and a direction point
// per node, the curve leaving the node towards it. Every node's tangent is level, so pieces
// meet flat; wide and narrow pieces are joined across a short straight gap that a connector
// mesh bridges.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace levelgen {

using engine::Vector3;

struct Move {
  enum Kind { Straight, Right, Left, Climb };
  Kind kind;
  float a;  // Straight, Climb: length (m). Right, Left: angle (degrees).
  float b;  // Climb: rise (m, negative falls). Right, Left: radius (m).
};

inline Move S(float length) { return {Move::Straight, length, 0}; }
inline Move R(float degrees, float radius) { return {Move::Right, degrees, radius}; }
inline Move L(float degrees, float radius) { return {Move::Left, degrees, radius}; }
inline Move Up(float length, float rise) { return {Move::Climb, length, rise}; }
inline Move Down(float length, float drop) { return {Move::Climb, length, -drop}; }

struct PieceSpec {
  bool narrow;
  std::vector<Move> moves;
};

struct CourseNode {
  Vector3 position;
  Vector3 direction;
};

// One curve of a piece (between two of its nodes): the move that laid it and where it lies
// along the piece (m).
struct Stretch {
  Move::Kind kind;
  float from, to;
};

struct Piece {
  bool narrow = false;
  std::vector<CourseNode> nodes;  // world space
  std::vector<Stretch> stretches; // one per curve, in order
  float yaw = 0;                  // heading at the first node, degrees (0: +z, 90: +x)
  float length = 0;               // m along its curves
  float startDistance = 0;        // m along the main spline (start curve included)
  std::vector<float> mainAtNode;  // m along the main spline at each node
};

// A connector sits at the wide end of a gap, turned to face the narrow end.
struct Connector {
  Vector3 position;
  float yaw;
};

struct Course {
  std::vector<Piece> pieces;
  std::vector<Connector> connectors;
  float length = 0;  // m, the whole main spline as the game builds and measures it
};

// Heading of a yaw angle in degrees: 0 is +z, 90 is +x.
Vector3 Heading(float yawDegrees);
// Lays the pieces (wide and narrow by turns) from `start` heading +z; `gap` is the connector length between a wide and a
// narrow piece (m), `firstArm` the arm of the very first node (m).
Course LayCourse(const std::vector<PieceSpec>& specs, const Vector3& start, float gap, float firstArm);
// A course of one piece through nodes that already lie on a main spline (world space), as a
// generated track has them: `mainAtNode` is each node's distance along that spline and
// `mainLength` its whole length (m). Each curve counts as straight when the heading turns less
// than a degree along it.
Course CourseThrough(const std::vector<CourseNode>& nodes, const std::vector<float>& mainAtNode, float mainLength,
                     bool narrow);
// A point `s` metres along a piece (clamped to it): on its spline, and the heading there in
// degrees (0: +z, 90: +x).
struct PiecePoint {
  Vector3 position;
  float yaw;
};
PiecePoint PointAlong(const Piece& piece, float s);
// Where the point `s` metres along a piece lies along the main spline (m).
float MainDistance(const Piece& piece, float s);
// Point on the cubic curve between two nodes, t in [0, 1].
Vector3 CurvePoint(const CourseNode& a, const CourseNode& b, float t);
// Length of that curve, by fine sampling.
float CurveLength(const CourseNode& a, const CourseNode& b);

}  // namespace levelgen
