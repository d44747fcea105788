// Under the sea, the background of the underwater layer:
//   water     blue-green, light near the surface and deep blue below, with
//             shafts of sunlight slanting down and a shimmer at the top;
//   floor     rippled sand with light caustics, a few rocks and shells;
//   weed      strands of weed swaying up from the floor, darker in front;
//   specks    drifting specks catching the light.
// Painted at twice the size and averaged down; fixed seeds throughout.

#include <cmath>

#include "tools/assets/Assets.h"

namespace gd::assets {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSupersample = 2;

float FloorLine(float u) {
  return 0.76f + 0.04f * std::sin(u * 5.0f + 0.7f) + 0.02f * Fbm(u * 6, 0.5f, 7, 3);
}

Color Water(float u, float v) {
  static const GradientStop kStops[] = {
      {0.0f, 0x7fd6e8}, {0.15f, 0x2f9ec2}, {0.45f, 0x14628f}, {0.75f, 0x0b3d63}, {1.0f, 0x072a48}};
  Color c = Gradient(kStops, v);
  // Shafts of light slanting down from the surface.
  const float slant = u + v * 0.25f;
  const float shafts =
      std::pow(Fbm(slant * 9.0f, 0.3f, 13, 3), 3.0f) * 2.4f * (1 - SmoothStep(0.0f, 0.85f, v));
  c += Srgb(0xbff0ff) * (shafts * 0.35f);
  // The surface seen from below: a bright rippled band at the top.
  c += Srgb(0xd8f8ff) * (SmoothStep(0.06f, 0.0f, v) * (0.5f + 0.5f * Fbm(u * 40, v * 80, 17, 3)));
  return c;
}

Color Sand(float u, float v, float floor) {
  const float depth = v - floor;
  Color c = Mix(Srgb(0x8f8a6a), Srgb(0xc2b68a), SmoothStep(0.0f, 0.2f, depth));
  c = c * (0.85f + 0.25f * std::sin(u * 90.0f + Fbm(u * 8, v * 8, 31, 3) * 12.0f));
  // Caustics: a net of light.
  const float n = Fbm(u * 22, v * 40, 37, 3);
  c += Srgb(0xe8f8ff) * (SmoothStep(0.47f, 0.5f, n) * SmoothStep(0.53f, 0.5f, n) * 0.45f);
  // Far sand fades into the water's blue.
  return Mix(c, Srgb(0x0d4a70), SmoothStep(0.1f, 0.0f, depth) * 0.6f);
}

// Rocks: round-topped dark shapes on the floor; answers their cover and colour.
bool Rock(float u, float v, Color& c) {
  const float rocks[4][3] = {
      {0.12f, 0.84f, 0.09f}, {0.2f, 0.86f, 0.05f}, {0.78f, 0.82f, 0.11f}, {0.9f, 0.88f, 0.06f}};
  for (const auto& r : rocks) {
    const float dx = (u - r[0]) / r[2], dy = (v - r[1]) / (r[2] * 1.1f);
    const float edge = 1 + 0.15f * (Fbm(u * 30, v * 30, 43, 2) - 0.5f);
    if (dy < 0.3f && dx * dx + dy * dy < edge) {
      const float lit = Clamp01(0.6f - dy * 0.8f - dx * 0.3f);
      c = Mix(Srgb(0x1d2a30), Srgb(0x4f6a60), lit) * (0.8f + 0.4f * Fbm(u * 50, v * 50, 47, 3));
      // Green growth on top.
      c = Mix(c, Srgb(0x3f7a3a), SmoothStep(-0.3f, -0.8f, dy) * 0.5f);
      return true;
    }
  }
  return false;
}

// Strands of weed: answers how much of a strand covers (u, v) and its shade.
float Weed(float u, float v, float& shade) {
  float cover = 0;
  for (int i = 0; i < 22; ++i) {
    const float root = Hash(i, 1, 53);
    const float height = 0.18f + 0.35f * Hash(i, 2, 53);
    const float base = FloorLine(root) + 0.06f;
    const float top = base - height;
    if (v < top || v > base) continue;
    const float t = (base - v) / height;  // 0 at the root, 1 at the tip
    const float x = root + 0.02f * std::sin(t * 5.0f + float(i)) * t;
    const float width = 0.006f * (1.2f - t);
    const float d = std::abs(u - x) / width;
    if (d < 1) {
      cover = 1;
      shade = (0.6f + 0.4f * (1 - d)) * (0.6f + 0.6f * Hash(i, 3, 53));
    }
  }
  return cover;
}

Color Paint(float u, float v) {
  const float floor = FloorLine(u);
  Color c = v < floor ? Water(u, v) : Sand(u, v, floor);
  Color rock;
  if (Rock(u, v, rock)) c = rock;
  float shade = 0;
  if (Weed(u, v, shade) > 0)
    c = Mix(Srgb(0x0f3a22), Srgb(0x4f8a3a), shade * 0.7f) * (0.6f + 0.4f * shade);
  // Drifting specks.
  const int gx = int(u * 160), gy = int(v * 120);
  if (Hash(gx, gy, 61) > 0.985f) {
    const float cx = (float(gx) + Hash(gx, gy, 67)) / 160.0f,
                cy = (float(gy) + Hash(gx, gy, 71)) / 120.0f;
    const float d = std::hypot((u - cx) * 1.33f, v - cy) * 700.0f;
    c += Srgb(0xd8f0ff) * (std::exp(-d * d) * 0.5f);
  }
  return c;
}

}  // namespace

Image PaintUnderwater() {
  Image big(kWidth * kSupersample, kHeight * kSupersample);
  for (int y = 0; y < big.Height(); ++y)
    for (int x = 0; x < big.Width(); ++x) {
      const float u = (float(x) + 0.5f) / float(big.Width()),
                  v = (float(y) + 0.5f) / float(big.Height());
      Color c = Paint(u, v);
      big.Set(x, y, {ToneMap(c.r, 0.85f), ToneMap(c.g, 0.85f), ToneMap(c.b, 0.85f)});
    }
  return big.Downsample(kSupersample);
}

}  // namespace gd::assets
