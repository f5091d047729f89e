/*
 * Turns one mesh into separate convex pieces, each with its own vertices, normals and texture
 * coordinates. Cut checks its input, hands the mesh to a Cutter, and passes the seed points that
 * come back into the cell builder. Prepare has to succeed first: it sets the bounds, tolerances,
 * hull planes and convexity flag that Seeds and Cells both read. Geometry is worked out in double
 * precision in the scaled space and narrowed to float as the results are written.
 */
#include "engine/fracture/VoronoiFracture.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <voro++/voro++.hh>

namespace engine {

namespace {

using DVec = glm::dvec3;

// SplitMix64: tiny, and the same on every machine (std distributions are not).
class CutRandom {
 public:
  // Multiplying by an odd constant maps different seeds to different states and spreads
  // neighbouring ones apart. Seed 0 simply starts from the first constant.
  explicit CutRandom(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull)) {}
  double Next() {  // [0, 1)
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
    // result is 1 - 2^-53, so 1 is never returned.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t state_;
};

struct Plane {
  DVec normal;  // unit, pointing out of the hull
  double offset = 0;  // normal · x = offset on the plane
  double Distance(const DVec& p) const { return glm::dot(normal, p) - offset; }
};

// The corners are scaled copies for the geometry; the indices lead back to the source mesh's
// normals and texture coordinates.
struct Triangle {
  DVec a, b, c;
  int ia, ib, ic;  // vertex indices in the source mesh
};

// Newell's method: robust for any planar polygon, its length twice the area.
DVec PolygonNormal(const std::vector<DVec>& points) {
  // Square (0,0,0), (1,0,0), (1,1,0), (0,1,0): only the third edge adds anything, (1 - 0) * (1 +
  // 1), giving (0, 0, 2) for an area of 1. The direction follows the winding, so callers must
  // orient the result themselves.
  DVec n(0);
  for (size_t i = 0; i < points.size(); ++i) {
    const DVec& p = points[i];
    const DVec& q = points[(i + 1) % points.size()];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  return n;
}

// Closest point of a triangle to p, as barycentric weights of (a, b, c) (Ericson, 5.1.5).
DVec ClosestBarycentric(const DVec& p, const DVec& a, const DVec& b, const DVec& c) {
  // Tries the corners, then the edges, then the interior. The triangle must have an area: with a
  // equal to b the divisor d1 - d3, which is the squared length of ab, would be zero.
  // AssignSurfaceTriangles filters out triangles whose cross product is zero.
  DVec ab = b - a, ac = c - a, ap = p - a;
  double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return {1, 0, 0};
  DVec bp = p - b;
  double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return {0, 1, 0};
  double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    // For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12, so v = 4
    // / 16 = 0.25 and the weights are (0.75, 0.25, 0).
    double v = d1 / (d1 - d3);
    return {1 - v, v, 0};
  }
  DVec cp = p - c;
  double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return {0, 0, 1};
  double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    double w = d2 / (d2 - d6);
    return {1 - w, 0, w};
  }
  double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return {0, 1 - w, w};
  }
  double denom = 1 / (va + vb + vc);
  double v = vb * denom, w = vc * denom;
  return {1 - v - w, v, w};
}

// Holds the working state of a single cut. It keeps a reference to the mesh, which must outlive
// it, and Prepare must return an empty string before Seeds or Cells is called.
class Cutter {
 public:
  Cutter(const Mesh& mesh, const Vector3& scale) : mesh_(mesh) {
    points_.reserve(mesh.vertices.size());
    for (const Vector3& v : mesh.vertices) points_.push_back(DVec(v) * DVec(scale));
    // Indices left over after the last full triple are ignored, and a triangle with an index out
    // of range is skipped, so later lookups by ia, ib and ic stay inside the vertex list.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
      int ia = mesh.triangles[t], ib = mesh.triangles[t + 1], ic = mesh.triangles[t + 2];
      if (ia < 0 || ib < 0 || ic < 0 || ia >= static_cast<int>(points_.size()) || ib >= static_cast<int>(points_.size()) ||
          ic >= static_cast<int>(points_.size()))
        continue;
      triangles_.push_back({points_[static_cast<size_t>(ia)], points_[static_cast<size_t>(ib)],
                            points_[static_cast<size_t>(ic)], ia, ib, ic});
    }
  }

  // Returns the reason for failure, or an empty string. The order matters: BuildHull needs eps_,
  // CheckConvex needs the planes, and AssignSurfaceTriangles needs the final plane list because it
  // files triangles by plane index.
  std::string Prepare() {
    if (points_.size() < 4 || triangles_.empty()) return "the mesh has no volume (fewer than 4 vertices or no triangles)";
    min_ = max_ = points_[0];
    for (const DVec& p : points_) {
      min_ = glm::min(min_, p);
      max_ = glm::max(max_, p);
    }
    diagonal_ = glm::length(max_ - min_);
    // Written as a negated comparison so that a NaN diagonal fails too.
    if (!(diagonal_ > 0) || !std::isfinite(diagonal_)) return "the mesh has no extent";
    // Tolerances scale with the prop: a diagonal of 2 gives an eps_ of 2e-6.
    eps_ = diagonal_ * 1e-6;
    if (!BuildHull()) return "the mesh is flat: its convex hull has no volume";
    convex_ = CheckConvex();
    AssignSurfaceTriangles();
    return {};
  }

  bool convex() const { return convex_; }

  // Draws points in the bounding box and keeps those inside the shape. It may return fewer than
  // cellCount, even none, when the tries run out.
  std::vector<DVec> Seeds(const DVec& centre, const VoronoiSettings& s, uint32_t seed) const {
    CutRandom rng(seed);
    const double bias = std::clamp(static_cast<double>(s.centerBias), 0.0, 1.0);
    const size_t want = static_cast<size_t>(s.cellCount);
    std::vector<DVec> seeds;
    seeds.reserve(want);
    // Rejection sampling; thin or hollow shapes need more tries, but never forever.
    const size_t maxTries = want * 500 + 1000;
    // For 20 cells the limit is 20 * 500 + 1000 = 11000 tries.
    for (size_t tries = 0; seeds.size() < want && tries < maxTries; ++tries) {
      DVec p = min_ + (max_ - min_) * DVec(rng.Next(), rng.Next(), rng.Next());
      // Drawn before the inside test, so each try uses four numbers whether it is kept or not.
      // Changing centerBias therefore moves the seeds without changing the points they start from.
      double pull = rng.Next() * bias;
      if (!Inside(p)) continue;
      // With a bias of 0.5 and a draw of 0.6, pull is 0.3 and the seed moves 30% of the way to the
      // centre.
      DVec q = p + (centre - p) * pull;
      // A centre outside the shape cannot pull a seed out of it.
      if (pull > 0 && Inside(q)) p = q;
      seeds.push_back(p);
    }
    return seeds;
  }

  // Builds one cell per seed inside the hull planes. A cell can be dropped on the way, so the
  // result may be shorter than the seed list.
  std::vector<FractureCell> Cells(const std::vector<DVec>& seeds) const {
    // The box only has to hold the hull: the hull's planes do the clipping.
    DVec pad(diagonal_ * 0.01);
    DVec lo = min_ - pad, hi = max_ + pad, size = hi - lo;
    // About five seeds per block, blocks shaped like the box.
    double blocks = std::max(1.0, static_cast<double>(seeds.size()) / 5.0);
    // Edge length of a cube-shaped block. 20 seeds in a 2 x 1 x 1 box want 4 blocks of volume 0.5,
    // so unit is about 0.79 and the grid becomes 3 x 1 x 1. The clamp below leaves at least one
    // block along a thin axis.
    double unit = std::cbrt(size.x * size.y * size.z / blocks);
    auto count = [&](double extent) { return std::clamp(static_cast<int>(std::round(extent / unit)), 1, 64); };
    voro::container con(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, count(size.x), count(size.y), count(size.z), false, false,
                        false, 8);
    // The container stores only raw pointers to its walls, so this vector has to own them until
    // the last cell is computed.
    std::vector<std::unique_ptr<voro::wall_plane>> walls;
    for (size_t i = 0; i < planes_.size(); ++i) {
      const Plane& pl = planes_[i];
      walls.push_back(std::make_unique<voro::wall_plane>(pl.normal.x, pl.normal.y, pl.normal.z, pl.offset, WallId(i)));
      con.add_wall(walls.back().get());
    }
    for (size_t i = 0; i < seeds.size(); ++i) con.put(static_cast<int>(i), seeds[i].x, seeds[i].y, seeds[i].z);

    // voro++ visits particles block by block. Storing each cell under its seed's index restores
    // seed order.
    std::vector<FractureCell> bySeed(seeds.size());
    std::vector<bool> made(seeds.size(), false);
    voro::c_loop_all loop(con);
    voro::voronoicell_neighbor cell;
    std::vector<double> vertices;
    std::vector<int> faces, neighbours;
    if (loop.start()) do {
        // False means the walls cut the whole cell away. In a do-while loop, continue jumps to the
        // condition, so loop.inc() still runs.
        if (!con.compute_cell(cell, loop)) continue;
        int id = loop.pid();
        double x, y, z;
        loop.pos(x, y, z);
        double cx, cy, cz;
        cell.centroid(cx, cy, cz);
        // voro++ gives the centroid relative to the seed, so the seed's position is added back.
        DVec centroid(x + cx, y + cy, z + cz);
        if (!convex_ && !InsideMesh(centroid)) continue;
        // Passing the seed's position gives vertices in the prop's space, the same space as the
        // hull planes and the centroid.
        cell.vertices(x, y, z, vertices);
        cell.face_vertices(faces);
        cell.neighbors(neighbours);
        FractureCell out;
        out.position = Vector3(centroid);
        out.volume = static_cast<float>(cell.volume());
        out.mesh = BuildMesh(vertices, faces, neighbours, centroid);
        out.mesh->SetName("Fragment " + std::to_string(id));
        bySeed[static_cast<size_t>(id)] = std::move(out);
        made[static_cast<size_t>(id)] = true;
      } while (loop.inc());

    std::vector<FractureCell> cells;
    // A dropped seed leaves an entry with a null mesh, so made has to be tested before the mesh is
    // read.
    for (size_t i = 0; i < bySeed.size(); ++i)
      if (made[i] && bySeed[i].mesh->triangleCount() > 0) cells.push_back(std::move(bySeed[i]));
    return cells;
  }

 private:
  // Wall ids are negative (voro++ reports them as neighbours) and clear of the box's -1..-6.
  static int WallId(size_t plane) { return -7 - static_cast<int>(plane); }
  // Inverse of WallId: plane 2 has id -9, and -7 - (-9) gives 2 again.
  static int PlaneOfWall(int id) { return -7 - id; }

  // Fills planes_ with outward planes, one for each distinct hull side. Returns false when the
  // points enclose no usable volume.
  bool BuildHull() {
    btConvexHullComputer hull;
    std::vector<double> coords;
    coords.reserve(points_.size() * 3);
    for (const DVec& p : points_) coords.insert(coords.end(), {p.x, p.y, p.z});
    hull.compute(coords.data(), static_cast<int>(3 * sizeof(double)), static_cast<int>(points_.size()), 0, 0);
    if (hull.faces.size() < 4) return false;
    // The hull's own vertex coordinates are rounded to its integer grid (about 1e-4 of the
    // size): take the mesh's exact points instead.
    auto corner = [&](int v) { return points_[static_cast<size_t>(hull.original_vertex_index[v])]; };
    // The average of the hull's corners lies inside a solid hull. It decides which way each normal
    // faces and is the test point for flatness at the end.
    DVec inside(0);
    for (int i = 0; i < hull.vertices.size(); ++i) inside += corner(i);
    inside /= static_cast<double>(hull.vertices.size());
    for (int f = 0; f < hull.faces.size(); ++f) {
      std::vector<DVec> poly;
      const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
      const btConvexHullComputer::Edge* e = first;
      // Walks the edges around one face. The size limit ends the walk even if it never returns to
      // its first edge.
      do {
        poly.push_back(corner(e->getTargetVertex()));
        e = e->getNextEdgeOfFace();
      } while (e != first && poly.size() <= static_cast<size_t>(hull.vertices.size()));
      DVec n = PolygonNormal(poly);
      double len = glm::length(n);
      // The length is twice an area, so it is compared with a squared length.
      if (len < eps_ * eps_) continue;
      n /= len;
      DVec c(0);
      for (const DVec& p : poly) c += p;
      c /= static_cast<double>(poly.size());
      if (glm::dot(n, inside - c) > 0) n = -n;
      Plane plane{n, glm::dot(n, c)};
      // Coplanar faces need only one wall. The dot product limit allows about 4.5e-5 radians
      // between the normals, and the offsets must also agree within eps_.
      bool duplicate = false;
      for (const Plane& q : planes_)
        if (glm::dot(q.normal, plane.normal) > 1 - 1e-9 && std::abs(q.offset - plane.offset) < eps_) duplicate = true;
      if (!duplicate) planes_.push_back(plane);
    }
    if (planes_.size() < 4) return false;
    // In a nearly flat hull the middle point lies almost on some plane. It must be deeper than
    // eps_ behind each one.
    for (const Plane& p : planes_)
      if (p.Distance(inside) > -eps_) return false;
    return true;
  }

  // How far outside the hull p is (negative inside).
  double HullDistance(const DVec& p) const {
    // The largest signed distance wins. In a cube of side 2 around the origin, (0.5, 0, 0) gives
    // -0.5, from the +x side. Beyond an edge or corner the value can be less than the true
    // distance.
    double d = -std::numeric_limits<double>::infinity();
    for (const Plane& pl : planes_) d = std::max(d, pl.Distance(p));
    return d;
  }

  // A surface point of the mesh that is well inside its hull means a dent: not convex.
  bool CheckConvex() const {
    // Corners alone can miss a dent, since a triangle may have all three on the hull and still
    // span its inside; its centroid shows that. For a diagonal of 2 the tolerance is 0.0002.
    double tolerance = diagonal_ * 1e-4;
    for (const DVec& p : points_)
      if (HullDistance(p) < -tolerance) return false;
    for (const Triangle& t : triangles_)
      if (HullDistance((t.a + t.b + t.c) / 3.0) < -tolerance) return false;
    return true;
  }

  // Generalised winding number (sum of solid angles): robust to small holes in the mesh.
  bool InsideMesh(const DVec& p) const {
    // Each atan2 yields half the signed solid angle of a triangle seen from p. For a closed,
    // consistently wound mesh the sum is 4π in size inside and 0 outside, so 0.5 splits the two.
    double total = 0;
    for (const Triangle& t : triangles_) {
      DVec a = t.a - p, b = t.b - p, c = t.c - p;
      double la = glm::length(a), lb = glm::length(b), lc = glm::length(c);
      double det = glm::dot(a, glm::cross(b, c));
      double div = la * lb * lc + glm::dot(a, b) * lc + glm::dot(a, c) * lb + glm::dot(b, c) * la;
      total += 2 * std::atan2(det, div);
    }
    // The absolute value accepts either winding, including one mirrored by a negative scale.
    return std::abs(total / (4 * 3.14159265358979323846)) > 0.5;
  }

  bool Inside(const DVec& p) const {
    // Keep seeds off the hull itself, where a plane would cut their cell away.
    if (HullDistance(p) > -diagonal_ * 1e-4) return false;
    return convex_ || InsideMesh(p);
  }

  // Each hull plane gets the mesh triangles that lie on it, for the fragments' outer faces.
  void AssignSurfaceTriangles() {
    // Sized to match planes_, so a plane without triangles has an empty list, which SurfaceAt
    // checks for.
    surface_.assign(planes_.size(), {});
    double tolerance = diagonal_ * 1e-4;
    for (size_t t = 0; t < triangles_.size(); ++t) {
      const Triangle& tri = triangles_[t];
      DVec n = glm::cross(tri.b - tri.a, tri.c - tri.a);
      double len = glm::length(n);
      // Without an area there is no normal, and ClosestBarycentric could divide by zero.
      if (len <= 0) continue;
      n /= len;
      for (size_t i = 0; i < planes_.size(); ++i) {
        const Plane& pl = planes_[i];
        // A loose test, about 8 degrees, that ignores winding; the corner distances below do the
        // exact part.
        if (std::abs(glm::dot(n, pl.normal)) < 0.99) continue;
        if (std::abs(pl.Distance(tri.a)) > tolerance || std::abs(pl.Distance(tri.b)) > tolerance ||
            std::abs(pl.Distance(tri.c)) > tolerance)
          continue;
        surface_[i].push_back(t);
      }
    }
  }

  // Normal and texture coordinate of the mesh surface at p, from the nearest triangle on the
  // hull plane p lies on. False when no triangle of the mesh lies on that plane.
  bool SurfaceAt(size_t plane, const DVec& p, Vector3& normal, Vector2& uv) const {
    // On false both outputs are untouched. On true the normal may still be the caller's, when the
    // mesh has no usable normals there.
    if (plane >= surface_.size() || surface_[plane].empty()) return false;
    double best = std::numeric_limits<double>::infinity();
    const Triangle* bestTri = nullptr;
    DVec bestWeights(0);
    for (size_t t : surface_[plane]) {
      const Triangle& tri = triangles_[t];
      DVec w = ClosestBarycentric(p, tri.a, tri.b, tri.c);
      DVec q = tri.a * w.x + tri.b * w.y + tri.c * w.z;
      double d = glm::dot(q - p, q - p);
      if (d < best) {
        best = d;
        bestTri = &tri;
        bestWeights = w;
      }
    }
    // The triangle indices were checked against the vertex count only, so an array of another size
    // counts as absent.
    const bool hasNormals = mesh_.normals.size() == mesh_.vertices.size();
    const bool hasUv = mesh_.uv[0].size() == mesh_.vertices.size();
    auto at = [&](auto& list, int i) { return list[static_cast<size_t>(i)]; };
    if (hasNormals) {
      Vector3 n = at(mesh_.normals, bestTri->ia) * static_cast<float>(bestWeights.x) +
                  at(mesh_.normals, bestTri->ib) * static_cast<float>(bestWeights.y) +
                  at(mesh_.normals, bestTri->ic) * static_cast<float>(bestWeights.z);
      float len = glm::length(n);
      // Opposing normals can blend to almost nothing, and dividing by that length would give
      // garbage.
      if (len > 1e-6f) normal = n / len;
    }
    if (hasUv)
      uv = at(mesh_.uv[0], bestTri->ia) * static_cast<float>(bestWeights.x) +
           at(mesh_.uv[0], bestTri->ib) * static_cast<float>(bestWeights.y) +
           at(mesh_.uv[0], bestTri->ic) * static_cast<float>(bestWeights.z);
    else
      uv = Projected(p, DVec(normal));
    return true;
  }

  // Box mapping over the prop's bounds, along the face's main axis.
  Vector2 Projected(const DVec& p, const DVec& n) const {
    // With bounds from 0 to (2, 4, 1), the point (0.5, 1, 1) on a face looking along z maps to
    // (0.25, 0.25).
    DVec size = glm::max(max_ - min_, DVec(1e-9));
    DVec t = (p - min_) / size;
    DVec a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z) return Vector2(static_cast<float>(t.z), static_cast<float>(t.y));
    if (a.y >= a.z) return Vector2(static_cast<float>(t.x), static_cast<float>(t.z));
    return Vector2(static_cast<float>(t.x), static_cast<float>(t.y));
  }

  std::shared_ptr<Mesh> BuildMesh(const std::vector<double>& vertices, const std::vector<int>& faces,
                                  const std::vector<int>& neighbours, const DVec& centroid) const {
    auto mesh = std::make_shared<Mesh>();
    size_t f = 0;
    // k walks a flat list holding, for each face, a corner count and then that many indices. f
    // counts faces, skipped ones too, so it stays in step with neighbours.
    for (size_t k = 0; k < faces.size(); ++f) {
      int n = faces[k++];
      std::vector<DVec> poly;
      poly.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        size_t v = static_cast<size_t>(faces[k++]);
        poly.push_back(DVec(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]));
      }
      DVec normal = PolygonNormal(poly);
      double len = glm::length(normal);
      if (poly.size() < 3 || len < eps_ * eps_) continue;  // a sliver voro++ left behind
      normal /= len;
      DVec mid(0);
      for (const DVec& p : poly) mid += p;
      mid /= static_cast<double>(poly.size());
      // Faces point away from the cell's centre: a cell is convex.
      if (glm::dot(normal, mid - centroid) < 0) {
        // Normal and corner order are flipped together, or the triangles would be wound against
        // their normal.
        normal = -normal;
        std::reverse(poly.begin(), poly.end());
      }
      // Zero or above is another cell, -1 to -6 the box, and -7 or below a hull plane. Only the
      // last looks up the mesh's surface.
      int neighbour = f < neighbours.size() ? neighbours[f] : 0;
      int plane = neighbour <= -7 ? PlaneOfWall(neighbour) : -1;
      int first = mesh->vertexCount();
      for (const DVec& p : poly) {
        // Starts as the flat face normal because SurfaceAt may leave it alone. Corners are not
        // shared between faces, which keeps the edges sharp.
        Vector3 vn(normal);
        Vector2 uv;
        if (plane < 0 || !SurfaceAt(static_cast<size_t>(plane), p, vn, uv)) uv = Projected(p, normal);
        mesh->vertices.push_back(Vector3(p - centroid));
        mesh->normals.push_back(vn);
        mesh->uv[0].push_back(uv);
      }
      // A fan from the first corner, valid because the face is convex: five corners give (0,1,2),
      // (0,2,3) and (0,3,4), each offset by first.
      for (int i = 1; i + 1 < n; ++i) mesh->triangles.insert(mesh->triangles.end(), {first, first + i, first + i + 1});
    }
    mesh->RecalculateBounds();
    return mesh;
  }

  const Mesh& mesh_;
  // Scaled positions, in the same order as the mesh's vertices.
  std::vector<DVec> points_;
  std::vector<Triangle> triangles_;
  std::vector<Plane> planes_;
  // For each entry of planes_, indices into triangles_.
  std::vector<std::vector<size_t>> surface_;
  DVec min_{0}, max_{0};
  double diagonal_ = 0;
  double eps_ = 0;
  bool convex_ = true;
};

}  // namespace

VoronoiFracture::Result VoronoiFracture::Cut(const Mesh& mesh, const Vector3& scale, const Vector3& centre,
                                             const VoronoiSettings& settings, uint32_t seed) {
  Result result;
  if (settings.cellCount < 1) {
    result.error = "cellCount is " + std::to_string(settings.cellCount) + ", expected at least 1";
    return result;
  }
  // Negative scales pass; zero and NaN do not.
  if (!(std::abs(scale.x) > 0 && std::abs(scale.y) > 0 && std::abs(scale.z) > 0)) {
    result.error = "the prop is scaled to nothing";
    return result;
  }
  Cutter cutter(mesh, scale);
  result.error = cutter.Prepare();
  if (!result.error.empty()) return result;
  result.convex = cutter.convex();
  std::vector<DVec> seeds = cutter.Seeds(DVec(centre), settings, seed);
  // Having fewer seeds than asked for is accepted; only having none is an error.
  if (seeds.empty()) {
    result.error = "no point inside the mesh was found to grow a cell from";
    return result;
  }
  result.cells = cutter.Cells(seeds);
  if (result.cells.empty()) result.error = "voro++ made no cell inside the mesh";
  return result;
}

}  // namespace engine
