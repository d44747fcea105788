// The glass ball's overlays and stand. The overlays are drawn over the ball's
// square (the ball fills a circle of radius 508 in 512 around the centre of
// the picture): a bright window-like gleam at the upper left and a soft rim
// light along the lower right. The stand is a turned brass pedestal whose cup
// the ball rests in.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintBallHighlight() {
  constexpr int kSize = 512;
  SpriteCanvas canvas(kSize, kSize, 2);
  const Color white = Srgb(0xffffff);
  canvas.Draw([&](float x, float y) {
    // A tilted, rounded gleam high on the left, and a small bright spark.
    const float gleam = EllipseDistance(x, y, 170, 150, 92, 52, -0.7f);
    const float body = 0.55f * Cover(gleam, 26.0f) * Clamp01(1.2f - (y - 100) / 140.0f);
    const float spark = 0.9f * std::exp(-(std::pow(x - 150, 2.0f) + std::pow(y - 128, 2.0f)) / (2 * 12.0f * 12.0f));
    // A faint sheen over the whole upper half, fading downwards.
    const float r = std::hypot(x - 256, y - 256);
    const float sheen = 0.12f * Clamp01(1 - y / 300.0f) * Cover(r - 500, 8);
    return Paint{white, Clamp01(std::max({body, spark, sheen}))};
  });
  return canvas.Finish();
}

Image PaintBallRimLight() {
  constexpr int kSize = 512;
  SpriteCanvas canvas(kSize, kSize, 2);
  const Color light = Srgb(0xe8f2ff);
  canvas.Draw([&](float x, float y) {
    const float dx = x - 256, dy = y - 256;
    const float r = std::hypot(dx, dy);
    // A crescent hugging the rim, strongest towards the lower right.
    const float rim = std::exp(-std::pow((r - 490) / 14.0f, 2.0f));
    const float facing = Clamp01((dx + dy) / (r + 1e-3f) * 0.5f + 0.35f);
    const float inside = Cover(r - 506, 2);
    return Paint{light, Clamp01(0.6f * rim * facing * facing * inside)};
  });
  return canvas.Finish();
}

Image PaintBallStand() {
  constexpr int kWidth = 512, kHeight = 208;
  SpriteCanvas canvas(kWidth, kHeight, 2);
  const Color dark = Srgb(0x4a2e12), mid = Srgb(0xa8742c), bright = Srgb(0xf4d28a);
  canvas.Draw([&](float x, float y) {
    const float cx = kWidth * 0.5f;
    // The cup at the top, the neck, and the flared foot: a profile that
    // narrows from the cup to the neck and widens again to the foot.
    float half;
    if (y < 60) {
      half = 150 - 30 * (y / 60.0f);
    } else if (y < 120) {
      half = 120 - 50 * std::sin((y - 60) / 60.0f * 1.5708f);
    } else {
      half = 70 + 170 * std::pow((y - 120) / 76.0f, 1.6f);
    }
    if (y > 196) return Paint{};
    const float edge = std::fabs(x - cx) - half;
    const float cover = Cover(edge, 1.5f) * Cover(y - 196, 1.5f) * Cover(6 - y, 1.5f);
    // Turned metal: light from the upper left, a bright band on each moulding.
    const float across = (x - cx) / std::max(half, 1.0f);
    const float shade = Clamp01(0.55f - 0.45f * across + 0.25f * std::cos(y * 0.16f));
    Color colour = shade < 0.5f ? Mix(dark, mid, shade * 2) : Mix(mid, bright, (shade - 0.5f) * 2);
    const float moulding = std::exp(-std::pow((y - 60) / 3.0f, 2.0f)) + std::exp(-std::pow((y - 120) / 3.0f, 2.0f)) +
                           std::exp(-std::pow((y - 190) / 3.0f, 2.0f));
    colour = Mix(colour, bright, Clamp01(moulding) * 0.6f);
    return Paint{colour, cover};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
