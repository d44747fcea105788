// The ghost sprite: a small sheet ghost looking right, its round head and
// body ending in a wavy hem. It is pale blue-white, nearly opaque at the
// head and thinning towards the hem, inside a faint cold glow; two dark eyes
// and a small round mouth give it a face.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintGhost() {
  constexpr int kSize = 128;
  SpriteCanvas canvas(kSize, kSize);
  const Color sheet = Srgb(0xf4f8ff), shade = Srgb(0xb9c6e4), glow = Srgb(0xcfe0ff), eyes = Srgb(0x1d2338);
  canvas.Draw([&](float x, float y) {
    // Head: a circle; body: straight sides widening slightly down to a wavy hem.
    const float head = std::hypot(x - 62, y - 46) - 32;
    const float hem = 104 + 5.5f * std::sin((x - 30) * 0.30f) + 2.0f * std::sin(x * 0.13f);
    const float halfWidth = 32 + (y - 46) * 0.12f;
    const float sides = std::abs(x - 62) - halfWidth;
    const float body = std::max({sides, 46 - y, y - hem});
    const float shape = SmoothUnion(head, body, 4);
    const float t = Cover(shape);

    // Shading: lighter at the upper left, bluer towards the hem and the right side.
    const float light = Clamp01(0.5f + (62 - x) / 90 + (46 - y) / 110);
    Color colour = Mix(shade, sheet, light);
    const float thin = SmoothStep(70, 108, y);
    float alpha = t * (0.93f - 0.4f * thin);
    // Eyes and mouth, looking right.
    const float eye = std::min(EllipseDistance(x, y, 70, 42, 4.2f, 6.5f), EllipseDistance(x, y, 88, 42, 3.8f, 6.2f));
    const float mouth = EllipseDistance(x, y, 82, 60, 3.2f, 4.2f);
    const float face = Cover(std::min(eye, mouth)) * t;
    colour = Mix(colour, eyes, face);
    alpha = Lerp(alpha, t, face);
    // The glow outside the outline.
    const float halo = 0.28f * std::exp(-std::max(shape, 0.0f) / 6.0f) * (1 - 0.5f * thin) * float(shape > 0);
    Color out = colour * alpha + glow * (halo * (1 - alpha));
    const float total = alpha + halo * (1 - alpha);
    if (total <= 0) return Paint{};
    return Paint{out * (1.0f / total), total};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
