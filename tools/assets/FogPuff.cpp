// The fog puff: a soft cloud of mist, thick in the middle and frayed at the
// edges by layered noise, fading to nothing well inside the picture so that
// many puffs overlap into a bank of fog without visible borders.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintFogPuff() {
  constexpr int kSize = 128;
  SpriteCanvas canvas(kSize, kSize, 2);
  const Color thick = Srgb(0xe9eef3), thin = Srgb(0xc4ccd6);
  canvas.Draw([&](float x, float y) {
    const float dx = (x - kSize * 0.5f) / (kSize * 0.5f), dy = (y - kSize * 0.5f) / (kSize * 0.5f);
    // Warp the radius with noise so the outline is a cloud, not a disc.
    const float warp = Fbm(x / 26.0f, y / 26.0f, 0xf06, 4) - 0.5f;
    const float r = std::hypot(dx, dy * 1.1f) + 0.35f * warp;
    const float body = 1.0f - SmoothStep(0.15f, 0.85f, r);
    const float texture = 0.65f + 0.7f * (Fbm(x / 18.0f + 3.1f, y / 18.0f, 0xf07, 5) - 0.5f);
    const float density = Clamp01(body * body * texture * 1.15f);
    return Paint{Mix(thin, thick, Clamp01(density * 1.4f)), density * 0.9f};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
