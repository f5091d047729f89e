/*
 * Appends shapes to a DrawList2D as vertices, indices and batch records. Reserve must run before a
 * shape's indices are added, because a new batch takes the current index count as its start.
 * Vertex applies the matrix and alpha of the latest SetFrame, so that has to be set before a
 * graphic draws.
 */
#include "engine/ui/UIDrawContext.h"

namespace engine {

uint32_t UIDrawContext::Vertex(Vector2 p, Vector2 uv, const Color& c) {
  Vertex2D v;
  v.position = Vector2(toPixels_ * Vector4(p, 0, 1));
  v.uv = uv;
  v.color = Color(c.r, c.g, c.b, c.a * alpha_);
  list_.vertices.push_back(v);
  return static_cast<uint32_t>(list_.vertices.size() - 1);
}

void UIDrawContext::Reserve(const Texture2D* texture, uint32_t indices) {
  auto& batches = list_.batches;
  // Only the last batch is compared, so textures A, B, A make three batches and the drawing order
  // is kept.
  if (batches.empty() || batches.back().texture != texture) {
    DrawBatch2D b;
    b.texture = texture;
    b.firstIndex = static_cast<uint32_t>(list_.indices.size());
    batches.push_back(b);
  }
  batches.back().indexCount += indices;
}

void UIDrawContext::AddQuad(const Texture2D* texture, const Vector2 pos[4], const Vector2 uv[4], const Color& color) {
  Reserve(texture, 6);
  uint32_t i0 = Vertex(pos[0], uv[0], color), i1 = Vertex(pos[1], uv[1], color);
  uint32_t i2 = Vertex(pos[2], uv[2], color), i3 = Vertex(pos[3], uv[3], color);
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  list_.indices.insert(list_.indices.end(), {i0, i1, i2, i0, i2, i3});
}

void UIDrawContext::AddTriangle(const Texture2D* texture, const Vector2 pos[3], const Vector2 uv[3], const Color& color) {
  Reserve(texture, 3);
  for (int i = 0; i < 3; ++i) list_.indices.push_back(Vertex(pos[i], uv[i], color));
}

}  // namespace engine
