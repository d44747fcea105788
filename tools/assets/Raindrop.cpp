// The rain drop sprite: a thin streak, brightest and widest near its lower
// end (the drop itself) and fading to nothing along the tail above it, with
// soft gaussian edges so it blends smoothly at any scale.

#include "tools/assets/Assets.h"

namespace gd::assets {

Image PaintRaindrop() {
  constexpr int kWidth = 16, kHeight = 64;
  const Color tint = Srgb(0xDDEBFF);
  Image image(kWidth, kHeight);
  const float centre = kWidth / 2.0f;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // t runs from 0 at the top of the tail to 1 at the bottom of the sprite.
      const float t = (float(y) + 0.5f) / kHeight;
      // The tail fades in from the top; the head rounds off at the bottom.
      const float along = SmoothStep(0.0f, 0.75f, t) * (1.0f - SmoothStep(0.9f, 1.0f, t));
      const float width = 0.55f + 1.1f * SmoothStep(0.3f, 0.92f, t);
      const float dx = (float(x) + 0.5f - centre) / width;
      const float across = std::exp(-0.5f * dx * dx);
      // A faint bright core makes the drop read as water catching light.
      const float core = std::exp(-2.0f * dx * dx) * SmoothStep(0.6f, 0.9f, t);
      const float alpha = Clamp01(along * (0.75f * across + 0.25f * core));
      image.Set(x, y, Mix(tint, Color{1, 1, 1}, core), alpha);
    }
  return image;
}

}  // namespace gd::assets
