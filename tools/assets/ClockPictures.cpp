// The clock's pictures: its face and its hands.

#include <cmath>

#include "tools/assets/Objects3dAssets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintClockFace() {
  constexpr int kSize = 512;
  constexpr float kCentre = kSize / 2.0f, kRadius = kSize / 2.0f - 2;
  constexpr float kPi = 3.14159265f;
  SpriteCanvas canvas(kSize, kSize, 2);
  const Color ivory = Srgb(0xf4ead2), shade = Srgb(0xd8c7a0), brass = Srgb(0xb8862e),
              brassLight = Srgb(0xf2d27a), ink = Srgb(0x1c1812);
  canvas.Draw([&](float x, float y) {
    const float dx = x - kCentre, dy = y - kCentre;
    const float r = std::hypot(dx, dy);
    const float a = Cover(r - kRadius);
    if (a <= 0) return Paint{};
    // The dial, a little darker towards the rim.
    Color c = Mix(ivory, shade, SmoothStep(120, 220, r));
    // The brass rim, lit from the upper left.
    const float rim = SmoothStep(kRadius - 30, kRadius - 27, r);
    const float light = 0.5f + 0.5f * (-dx - dy) / (r + 1e-3f) * 0.7f;
    c = Mix(c, Mix(brass, brassLight, light), rim);
    c = Mix(c, brass * 0.6f, Cover(std::fabs(r - (kRadius - 30)) - 1.5f));
    // Minute ticks and hour bars; the quarter hours are bolder.
    const float turn = std::atan2(dx, -dy);  // clockwise from twelve
    const float minute = turn / (2 * kPi) * 60;
    const float nearest = std::round(minute);
    const float across =
        std::fabs(minute - nearest) * 2 * kPi / 60 * r;  // pixels from the tick's centre line
    const int m = (int(nearest) % 60 + 60) % 60;
    const bool hour = m % 5 == 0, quarter = m % 15 == 0;
    const float inner = hour ? (quarter ? 160 : 170) : 196;
    const float halfWidth = hour ? (quarter ? 7.0f : 5.0f) : 1.6f;
    const float tick = Cover(across - halfWidth) * Cover(inner - r) * Cover(r - 214);
    c = Mix(c, ink, tick);
    // The centre boss.
    c = Mix(c, brass, Cover(r - 14));
    c = Mix(c, ink, Cover(r - 6));
    return Paint{c, a};
  });
  return canvas.Finish();
}

Image PaintClockHands() {
  constexpr int kWidth = 32, kHeight = 256;
  SpriteCanvas canvas(kWidth, kHeight, 4);
  const Color ink = Srgb(0x16120e), steel = Srgb(0x3a3d4a);
  // The pivot sits five sixths of the way down; the needle tapers to the tip.
  const std::vector<Point> needle = {{16, 4}, {16, 240}};
  canvas.Draw([&](float x, float y) {
    const float d = TaperedStrokeDistance(x, y, needle, 4.0f, 14.0f);
    const float a = Cover(d);
    if (a <= 0) return Paint{};
    return Paint{Mix(ink, steel, 0.3f * SmoothStep(6, 16, std::fabs(x - 16))), a};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
