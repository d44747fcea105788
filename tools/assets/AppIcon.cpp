// The application icon, on transparency: a rounded tile of dusk sky over a
// dark hill, with one bright four-rayed star. Bold shapes, so it still reads
// at the 16 to 24 pixels a tray or a menu shows it at. The drawing is laid
// out on a grid of 64 units at any size, painted at four samples per pixel
// each way and averaged down. The tray icon is its 64-pixel form.

#include <array>

#include "tools/assets/Assets.h"

namespace gd::assets {
namespace {

constexpr int kSize = 64, kScale = 4;

// Signed distance to a rounded square centred in the icon, in grid units.
float TileDistance(float x, float y) {
  constexpr float kHalf = 29.0f, kRadius = 13.0f;
  const float qx = std::abs(x - kSize / 2.0f) - (kHalf - kRadius);
  const float qy = std::abs(y - kSize / 2.0f) - (kHalf - kRadius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - kRadius;
}

}  // namespace

Image PaintAppIcon(int size) {
  static const std::array<GradientStop, 4> kSky = {
      {{0.0f, 0x1a1650}, {0.45f, 0x43307a}, {0.78f, 0xa45a86}, {1.0f, 0xf09a60}}};
  const int samples = size * kScale;
  // Grid units per sample, and samples per grid unit for the edge's width.
  const float unit = float(kSize) / float(samples), perUnit = float(samples) / float(kSize);
  Image image(samples, samples);
  for (int py = 0; py < samples; ++py)
    for (int px = 0; px < samples; ++px) {
      const float x = (float(px) + 0.5f) * unit, y = (float(py) + 0.5f) * unit;
      const float d = TileDistance(x, y);
      if (d > 0.0f) {
        // Outside: the rim's colour, fully transparent, so averaging the edge stays light.
        image.Set(px, py, Srgb(0xe8dcff), 0.0f);
        continue;
      }
      Color c = Gradient(kSky, (y - 3.0f) / 58.0f);

      // The star: a round core and four rays, tapering with distance.
      constexpr float kStarX = 39.0f, kStarY = 22.0f;
      const float ax = std::abs(x - kStarX), ay = std::abs(y - kStarY);
      const float core = std::exp(-(ax * ax + ay * ay) / 9.0f);
      const float rays = SmoothStep(1.6f, 0.0f, ay * (1.0f + ax * 0.25f)) * SmoothStep(16.0f, 2.0f, ax) +
                         SmoothStep(1.6f, 0.0f, ax * (1.0f + ay * 0.25f)) * SmoothStep(16.0f, 2.0f, ay);
      const float glow = std::exp(-std::hypot(ax, ay) / 7.0f);
      c += Srgb(0xffc98a) * (0.35f * glow);
      c = Mix(c, Srgb(0xfff6e6), Clamp01(core * 1.6f + rays));

      // The hill: a smooth rise from the left, dark against the glow.
      const float hill = 46.0f - 9.0f * std::exp(-std::pow((x - 20.0f) / 16.0f, 2.0f)) + 0.09f * (x - 32.0f);
      if (y > hill) c = Mix(Srgb(0x161130), Srgb(0x2a1d4a), SmoothStep(hill + 2.0f, hill, y));

      // A thin light rim inside the edge, and an antialiased edge.
      c = Mix(c, Srgb(0xe8dcff), 0.35f * SmoothStep(-2.0f, -0.5f, d));
      image.Set(px, py, c, Clamp01(-d * perUnit / 2.0f));
    }
  return image.Downsample(kScale);
}

Image PaintTrayIcon() {
  return PaintAppIcon(kSize);
}

}  // namespace gd::assets
