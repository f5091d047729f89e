// serpent_uisprites: draws the interface's sprites into assets/ui/sprites as PNG files.
//
// Every shape is drawn from a signed distance (pixels), so edges are anti-aliased at any size.
// The UI has no nine-slicing, so each rounded shape is drawn at the size it is laid out at
// (reference pixels of the 1080 x 1920 canvas) and its corners stay round on screen. Plain
// shapes are white with grey shading, for the Image colour to tint; icons carry their own
// colours. Fully transparent pixels keep the colour of the nearest edge, so bilinear filtering
// draws no dark fringes.
//
//   serpent_uisprites [output folder]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#ifndef UISPRITES_DEFAULT_OUT
#define UISPRITES_DEFAULT_OUT "assets/ui/sprites"
#endif

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgba {
  float r = 1, g = 1, b = 1, a = 0;
};

Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba Hex(unsigned v, float a = 1) {
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h)) {}
  int w() const { return w_; }
  int h() const { return h_; }

  // Paints `color` where the distance is negative, with one pixel of anti-aliasing; `shade`
  // may vary the colour per pixel (x, y from the top left, pixel centres).
  void Fill(const std::function<float(float, float)>& sdf, const std::function<Rgba(float, float)>& shade) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float fx = x + 0.5f, fy = y + 0.5f;
        float cover = std::clamp(0.5f - sdf(fx, fy), 0.0f, 1.0f);
        if (cover <= 0) continue;
        Rgba c = shade(fx, fy);
        c.a *= cover;
        Over(px_[static_cast<size_t>(y * w_ + x)], c);
      }
  }
  void Fill(const std::function<float(float, float)>& sdf, Rgba color) {
    Fill(sdf, [color](float, float) { return color; });
  }

  bool Save(const std::filesystem::path& file) {
    BleedEdges();
    std::vector<unsigned char> out(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
      const Rgba& p = px_[i];
      out[i * 4 + 0] = static_cast<unsigned char>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
      out[i * 4 + 1] = static_cast<unsigned char>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
      out[i * 4 + 2] = static_cast<unsigned char>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
      out[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255));
    }
    return stbi_write_png(file.string().c_str(), w_, h_, 4, out.data(), w_ * 4) != 0;
  }

 private:
  // Straight-alpha "over".
  static void Over(Rgba& dst, const Rgba& src) {
    float a = src.a + dst.a * (1 - src.a);
    if (a <= 0) return;
    dst.r = (src.r * src.a + dst.r * dst.a * (1 - src.a)) / a;
    dst.g = (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a;
    dst.b = (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a;
    dst.a = a;
  }
  // Transparent pixels take the colour of a painted neighbour, spreading a few pixels out.
  void BleedEdges() {
    std::vector<bool> painted(px_.size());
    for (size_t i = 0; i < px_.size(); ++i) painted[i] = px_[i].a > 0;
    for (int pass = 0; pass < 4; ++pass) {
      std::vector<Rgba> next = px_;
      std::vector<bool> nextPainted = painted;
      for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
          size_t i = static_cast<size_t>(y * w_ + x);
          if (painted[i]) continue;
          float r = 0, g = 0, b = 0;
          int n = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              int nx = x + dx, ny = y + dy;
              if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
              size_t j = static_cast<size_t>(ny * w_ + nx);
              if (!painted[j]) continue;
              r += px_[j].r, g += px_[j].g, b += px_[j].b, ++n;
            }
          if (!n) continue;
          next[i] = {r / n, g / n, b / n, 0};
          nextPainted[i] = true;
        }
      px_ = std::move(next);
      painted = std::move(nextPainted);
    }
  }

  int w_, h_;
  std::vector<Rgba> px_;
};

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes (hx, hy).
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Signed distance to a closed polygon (negative inside).
float Polygon(float x, float y, const std::vector<float>& xy) {
  size_t n = xy.size() / 2;
  float best = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
    float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
    float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
    if ((ay > y) != (by > y) && x < ax + (y - ay) / (by - ay) * ex) inside = !inside;
  }
  return inside ? -best : best;
}

// The corners of a star with `points` tips, tip radius ro, notch radius ri, a tip straight up.
std::vector<float> Star(float cx, float cy, float ro, float ri, int points) {
  std::vector<float> xy;
  for (int k = 0; k < 2 * points; ++k) {
    float a = -kPi / 2 + k * kPi / points;
    float r = (k % 2) ? ri : ro;
    xy.push_back(cx + r * std::cos(a));
    xy.push_back(cy + r * std::sin(a));
  }
  return xy;
}

// A panel or pill of w x h with corner radius r, inset by `pad` pixels on every side.
struct Rounded {
  float w, h, r, pad;
  float operator()(float x, float y) const { return RoundedBox(x, y, w / 2, h / 2, w / 2 - pad, h / 2 - pad, r); }
};

// A pressable button: a darker lip along the bottom, a light face with a soft top highlight.
void Button(const std::filesystem::path& out, int w, int h, float r) {
  Canvas c(w, h);
  const float pad = 2, lip = 14;
  Rounded outer{float(w), float(h), r, pad};
  c.Fill(outer, Rgba{0.62f, 0.62f, 0.62f, 1});
  auto face = [=](float x, float y) { return RoundedBox(x, y, w / 2.0f, (h - lip) / 2.0f, w / 2.0f - pad, (h - lip) / 2.0f - pad, r); };
  c.Fill(face, [=](float, float y) {
    float t = y / (h - lip);
    return Mix(Rgba{1, 1, 1, 1}, Rgba{0.86f, 0.86f, 0.86f, 1}, std::clamp((t - 0.35f) / 0.65f, 0.0f, 1.0f));
  });
  // A glossy stripe across the upper face.
  auto gloss = [=](float x, float y) {
    return RoundedBox(x, y, w / 2.0f, h * 0.2f, w / 2.0f - r * 0.55f, h * 0.07f, h * 0.07f);
  };
  c.Fill(gloss, Rgba{1, 1, 1, 0.35f});
  c.Save(out);
}

// A flat rounded shape, white; `lip` > 0 adds a grey edge along the bottom (cards).
void Plate(const std::filesystem::path& out, int w, int h, float r, float lip = 0) {
  Canvas c(w, h);
  const float pad = 2;
  if (lip > 0) {
    c.Fill(Rounded{float(w), float(h), r, pad}, Rgba{0.80f, 0.82f, 0.86f, 1});
    c.Fill([=](float x, float y) { return RoundedBox(x, y, w / 2.0f, (h - lip) / 2.0f, w / 2.0f - pad, (h - lip) / 2.0f - pad, r); },
           Rgba{1, 1, 1, 1});
  } else {
    c.Fill(Rounded{float(w), float(h), r, pad}, Rgba{1, 1, 1, 1});
  }
  c.Save(out);
}

// A gold coin: rim, face with a light top, a raised star in the middle.
void Coin(const std::filesystem::path& out, int size) {
  Canvas c(size, size);
  float m = size / 2.0f, R = m - 2;
  c.Fill([=](float x, float y) { return Circle(x, y, m, m, R); }, Hex(0xC77800));
  c.Fill([=](float x, float y) { return Circle(x, y - R * 0.06f, m, m, R * 0.93f); }, Hex(0xFFB81C));
  c.Fill([=](float x, float y) { return Circle(x, y, m, m, R * 0.74f); }, [=](float, float y) {
    return Mix(Hex(0xFFE680), Hex(0xF5A300), std::clamp((y - (m - R)) / (2 * R), 0.0f, 1.0f));
  });
  // Five-pointed star, embossed: a dark copy a little lower, the light one on top.
  std::vector<float> low = Star(m, m + R * 0.05f, R * 0.5f, R * 0.21f, 5);
  std::vector<float> high = Star(m, m, R * 0.5f, R * 0.21f, 5);
  c.Fill([=](float x, float y) { return Polygon(x, y, low) - 1.0f; }, Hex(0xC77800));
  c.Fill([=](float x, float y) { return Polygon(x, y, high) - 1.0f; }, Hex(0xFFF3B0));
  // Shine.
  c.Fill([=](float x, float y) { return Circle(x, y, m - R * 0.4f, m - R * 0.42f, R * 0.12f); }, Rgba{1, 1, 1, 0.7f});
  c.Save(out);
}

// A starburst with rounded tips, white, for the swinging frame behind the multiplier.
void Burst(const std::filesystem::path& out, int size, int points) {
  Canvas c(size, size);
  float m = size / 2.0f, R = m - 4;
  auto burst = [=](float inner, float outer) {
    return [=](float x, float y) {
      float px = x - m, py = y - m;
      float a = std::atan2(py, px);
      float sector = 2 * kPi / points;
      float k = std::fmod(std::fmod(a, sector) + sector, sector) / sector;
      float wave = 0.5f + 0.5f * std::cos(k * 2 * kPi);  // 1 at the tips
      float edge = inner + (outer - inner) * std::pow(wave, 1.6f);
      return (std::hypot(px, py) - edge) * 0.9f;
    };
  };
  c.Fill(burst(R * 0.78f, R), Rgba{0.78f, 0.78f, 0.78f, 1});
  c.Fill(burst(R * 0.70f, R * 0.9f), Rgba{1, 1, 1, 1});
  c.Save(out);
}

// The segments icon: a little snake of three beads, head first, with eyes.
void SnakeIcon(const std::filesystem::path& out, int w, int h) {
  Canvas c(w, h);
  float cy = h / 2.0f, r = h * 0.3f;
  float xs[3] = {w * 0.22f, w * 0.47f, w * 0.74f};
  float rs[3] = {r * 0.78f, r * 0.9f, r * 1.08f};
  for (int i = 0; i < 3; ++i) {
    float x0 = xs[i], r0 = rs[i];
    c.Fill([=](float x, float y) { return Circle(x, y, x0, cy, r0 + 4); }, Hex(0x1E7A34));
    c.Fill([=](float x, float y) { return Circle(x, y, x0, cy, r0); }, [=](float, float y) {
      return Mix(Hex(0x8BF07A), Hex(0x2DB24A), std::clamp((y - (cy - r0)) / (2 * r0), 0.0f, 1.0f));
    });
  }
  float hx = xs[2], hr = rs[2];
  for (float ey : {cy - hr * 0.38f, cy + hr * 0.38f}) {
    c.Fill([=](float x, float y) { return Circle(x, y, hx + hr * 0.35f, ey, hr * 0.26f); }, Rgba{1, 1, 1, 1});
    c.Fill([=](float x, float y) { return Circle(x, y, hx + hr * 0.45f, ey, hr * 0.13f); }, Hex(0x111111));
  }
  c.Save(out);
}

// A chequered finish flag on a pole.
void Flag(const std::filesystem::path& out, int size) {
  Canvas c(size, size);
  float s = float(size);
  c.Fill([=](float x, float y) { return RoundedBox(x, y, s * 0.2f, s * 0.52f, s * 0.045f, s * 0.44f, s * 0.04f); }, Hex(0x3A3A44));
  float fx0 = s * 0.24f, fx1 = s * 0.9f, fy0 = s * 0.12f, fy1 = s * 0.56f;
  auto cloth = [=](float x, float y) {
    float wave = std::sin((x - fx0) / (fx1 - fx0) * kPi * 1.5f) * s * 0.035f;
    return RoundedBox(x, y - wave, (fx0 + fx1) / 2, (fy0 + fy1) / 2, (fx1 - fx0) / 2, (fy1 - fy0) / 2, s * 0.03f);
  };
  c.Fill([=](float x, float y) { return cloth(x, y) - 3; }, Hex(0x22222A));
  c.Fill(cloth, [=](float x, float y) {
    float wave = std::sin((x - fx0) / (fx1 - fx0) * kPi * 1.5f) * s * 0.035f;
    int cx = static_cast<int>(std::floor((x - fx0) / ((fx1 - fx0) / 4)));
    int cy = static_cast<int>(std::floor((y - wave - fy0) / ((fy1 - fy0) / 3)));
    return ((cx + cy) & 1) ? Hex(0x22222A) : Hex(0xFFFFFF);
  });
  c.Save(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? argv[1] : UISPRITES_DEFAULT_OUT;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "serpent_uisprites: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  // Buttons and plates at their laid-out sizes (reference pixels).
  Button(dir / "button_wide.png", 620, 190, 64);
  Plate(dir / "card_win.png", 880, 1040, 72, 16);
  Plate(dir / "card_lose.png", 880, 820, 72, 16);
  Plate(dir / "ribbon.png", 760, 150, 75);
  Plate(dir / "pill_level.png", 520, 140, 70);
  Plate(dir / "pill_coins.png", 380, 112, 56);
  Plate(dir / "pill_hint.png", 940, 110, 55);
  Plate(dir / "pill_caption.png", 480, 100, 50);
  Plate(dir / "plate_multiplier.png", 520, 230, 64);
  Plate(dir / "bar.png", 760, 56, 28);
  Plate(dir / "row.png", 720, 190, 48);
  Plate(dir / "card_shop.png", 470, 340, 40, 10);
  Plate(dir / "pill_shop.png", 260, 112, 56);
  // Icons and decorations.
  Coin(dir / "coin.png", 128);
  Burst(dir / "burst.png", 640, 14);
  SnakeIcon(dir / "segments.png", 200, 104);
  Flag(dir / "flag.png", 112);
  std::printf("serpent_uisprites: sprites written to %s\n", dir.string().c_str());
  return 0;
}
