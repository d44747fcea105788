// The butterfly's pictures: the body's furry skin and a monarch-like wing.

#include <cmath>

#include "tools/assets/Objects3dAssets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintButterflyBody() {
  constexpr int kWidth = 64, kHeight = 128;
  Image image(kWidth, kHeight);
  const Color dark = Srgb(0x1b1410), brown = Srgb(0x4a3323), light = Srgb(0xb08a5a);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float v = (float(y) + 0.5f) / kHeight;  // 0 at the head
      // Fine fur, pale rings along the abdomen and a paler belly (u near 0.25).
      const float fur = Fbm(float(x) * 0.5f, float(y) * 0.25f, 61, 3);
      const float rings = v > 0.45f ? 0.5f + 0.5f * std::sin(v * 70.0f) : 0.0f;
      const float belly = std::exp(-std::pow((float(x) / kWidth - 0.25f) * 5.0f, 2.0f));
      Color c = Mix(dark, brown, 0.35f + 0.5f * fur);
      c = Mix(c, light, 0.25f * rings * SmoothStep(0.45f, 0.55f, v) + 0.2f * belly);
      // The head and the thin antennae (mapped onto the top rows) are black.
      c = Mix(c, dark, SmoothStep(0.2f, 0.1f, v));
      image.Set(x, y, c);
    }
  }
  return image;
}

Image PaintButterflyWing() {
  constexpr int kSize = 256;
  SpriteCanvas canvas(kSize, kSize, 3);
  const Color orange = Srgb(0xf08a1c), deep = Srgb(0xc8500e), black = Srgb(0x140d0a),
              white = Srgb(0xfff6e6);
  // The forewing reaches from the root (left, near the top) to a rounded tip
  // at the upper right; the hindwing is a rounder lobe below it.
  const std::vector<Point> fore = {{4, 118},  {10, 60},  {60, 22},   {150, 8},   {232, 14},
                                   {250, 40}, {236, 86}, {180, 124}, {110, 140}, {40, 140}};
  const std::vector<Point> hind = {{6, 130},   {60, 126},  {140, 138}, {196, 168}, {210, 204},
                                   {178, 238}, {120, 250}, {60, 236},  {20, 196}};
  canvas.Draw([&](float x, float y) {
    const float foreD = PolygonDistance(x, y, fore);
    const float hindD = PolygonDistance(x, y, hind);
    const float wing = SmoothUnion(foreD - 2, hindD - 2, 6);
    const float a = Cover(wing, 1.5f);
    if (a <= 0) return Paint{};
    // Colour deepens towards the root; a black border band along the edge.
    Color c = Mix(orange, deep, SmoothStep(120, 10, x) * 0.6f);
    const float border = SmoothStep(-16, -11, wing);
    // Veins fan out from the root, with a few cross veins.
    const float angle = std::atan2(y - 128, x);
    const float veins = std::pow(std::fabs(std::sin(angle * 9.0f)), 40.0f) * SmoothStep(20, 40, x);
    const float cross = std::pow(std::fabs(std::sin(std::hypot(x, y - 128) * 0.045f)), 60.0f);
    c = Mix(c, black, Clamp01(veins * 0.9f + cross * 0.6f));
    c = Mix(c, black, border);
    // White spots in the border and near the forewing tip.
    const float spots = std::pow(std::fabs(std::sin(x * 0.18f) * std::sin(y * 0.18f)), 6.0f);
    c = Mix(c, white, spots * border * SmoothStep(-5, -9, wing));
    c = Mix(c, white,
            Cover(std::hypot(x - 214, y - 38) - 6) + Cover(std::hypot(x - 196, y - 58) - 5) +
                Cover(std::hypot(x - 224, y - 62) - 4));
    return Paint{c, a};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
