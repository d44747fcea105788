// The star sprite: a point of white light with a soft round glow and four
// long rays along the axes, with four shorter, fainter rays on the diagonals.
// Alpha carries the light, so it works with normal and additive blending.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintStar() {
  constexpr int kSize = 64;
  SpriteCanvas canvas(kSize, kSize);
  const Color core = Srgb(0xffffff), glow = Srgb(0xfff1d6), rays = Srgb(0xdfe9ff);
  canvas.Draw([&](float x, float y) {
    const float dx = x - kSize * 0.5f, dy = y - kSize * 0.5f;
    const float r = std::hypot(dx, dy);
    // Rays thin towards their ends and vanish before the picture's edge.
    auto ray = [&](float along, float across, float length, float width) {
      const float fade = Clamp01(1.0f - std::abs(along) / length);
      const float w = width * (0.35f + 0.65f * fade);
      return fade * fade * std::exp(-0.5f * across * across / (w * w));
    };
    const float straight = std::max(ray(dx, dy, 31, 1.3f), ray(dy, dx, 31, 1.3f));
    const float u = (dx + dy) * 0.70710678f, v = (dx - dy) * 0.70710678f;
    const float diagonal = 0.55f * std::max(ray(u, v, 17, 1.0f), ray(v, u, 17, 1.0f));
    const float halo = 0.55f * std::exp(-r * r / (2 * 6.0f * 6.0f)) + 0.25f * std::exp(-r / 9.0f) * Clamp01(1 - r / 31);
    const float centre = std::exp(-r * r / (2 * 2.0f * 2.0f));
    const float light = std::max({straight, diagonal, halo, centre});
    const Color colour = Mix(Mix(glow, rays, Clamp01(straight + diagonal - halo)), core, centre);
    return Paint{colour, Clamp01(light)};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
