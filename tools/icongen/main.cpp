// serpent_icongen: draws the game's icon (a green snake of round segments curling over a blue
// tile) as a 256 x 256 PNG, for the window and the desktop menu entry.
//
//   serpent_icongen [output file]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#ifndef ICONGEN_DEFAULT_OUT
#define ICONGEN_DEFAULT_OUT "assets/icons/serpent.png"
#endif

namespace {
constexpr int kSize = 256;
constexpr float kPi = 3.14159265358979f;

struct Rgba {
  float r, g, b, a;
};

// Coverage of a shape from its signed distance in pixels (negative inside).
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// dst holds colour already multiplied by its alpha, src does not. Half-covered opaque white over
// an empty pixel gives r 0.5 and a 0.5, so main divides by alpha before storing.
void Over(Rgba& dst, Rgba src, float cover) {
  float a = src.a * cover;
  dst.r = src.r * a + dst.r * (1 - a);
  dst.g = src.g * a + dst.g * (1 - a);
  dst.b = src.b * a + dst.b * (1 - a);
  dst.a = a + dst.a * (1 - a);
}

// Signed distance to a square centred on the origin, found by shrinking it by radius and taking
// radius off the distance to the rest. For half 120 and radius 44, the point (120, 0) gives qx 44,
// qy -76 and 44 - 44 = 0, on the edge.
float RoundedBox(float x, float y, float half, float radius) {
  float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}
}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : ICONGEN_DEFAULT_OUT;
  // Segments along a spiral, tail first so the head is drawn on top.
  struct Ball {
    float x, y, r;
  };
  std::vector<Ball> balls;
  const int n = 11;
  for (int i = 0; i < n; ++i) {
    // Runs from 0 at the tail to 1 at the head: the spiral's radius shrinks from 92 to 30 pixels
    // while the balls grow from 15 to 28. Needs n above 1.
    float t = static_cast<float>(i) / (n - 1);
    float angle = 1.2f * kPi * (1 - t) + 0.2f;
    float radius = 30 + 62 * (1 - t);
    balls.push_back({128 + std::cos(angle) * radius - 10, 128 + std::sin(angle) * radius + 6, 15 + 13 * t});
  }
  std::vector<unsigned char> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      Rgba c{0, 0, 0, 0};
      float tile = RoundedBox(px - 128, py - 128, 120, 44);
      // The tile spans 128 ± 120, so the shade goes from 0 at its top, y = 8, to 1 at its bottom,
      // y = 248.
      float shade = std::clamp((py - 8) / 240.0f, 0.0f, 1.0f);
      Over(c, {0.25f - 0.08f * shade, 0.55f - 0.12f * shade, 0.95f - 0.2f * shade, 1}, Cover(tile));
      for (const Ball& b : balls) {
        float d = std::hypot(px - b.x, py - b.y) - b.r;
        // Reaches 3 pixels past the ball and goes down first, so it darkens the earlier segments
        // and the ball then covers its middle.
        Over(c, {0.08f, 0.35f, 0.12f, 0.55f}, Cover(d - 3));  // a dark rim between segments
        // Brightest up and to the left of the ball's centre, fading to 0 at 1.6 radii from that
        // spot.
        float lit = std::clamp(1 - std::hypot(px - (b.x - b.r * 0.35f), py - (b.y - b.r * 0.35f)) / (b.r * 1.6f), 0.0f, 1.0f);
        Over(c, {0.22f + 0.5f * lit, 0.78f + 0.2f * lit, 0.35f + 0.4f * lit, 1}, Cover(d));
      }
      const Ball& head = balls.back();
      for (float side : {-1.0f, 1.0f}) {
        float ex = head.x + side * head.r * 0.42f, ey = head.y - head.r * 0.2f;
        Over(c, {1, 1, 1, 1}, Cover(std::hypot(px - ex, py - ey) - head.r * 0.28f));
        Over(c, {0.05f, 0.05f, 0.1f, 1}, Cover(std::hypot(px - ex, py - ey - 1.5f) - head.r * 0.14f));
      }
      unsigned char* p = &pixels[(y * kSize + x) * 4];
      // An empty pixel has alpha 0; dividing by 1 instead keeps it at zero rather than NaN.
      float a = c.a > 0 ? c.a : 1;
      p[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r / a, 0.0f, 1.0f) * 255));
      p[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g / a, 0.0f, 1.0f) * 255));
      p[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b / a, 0.0f, 1.0f) * 255));
      p[3] = static_cast<unsigned char>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
    }
  if (!stbi_write_png(out, kSize, kSize, 4, pixels.data(), kSize * 4)) {
    std::fprintf(stderr, "serpent_icongen: cannot write %s\n", out);
    return 1;
  }
  std::printf("wrote %s\n", out);
  return 0;
}
