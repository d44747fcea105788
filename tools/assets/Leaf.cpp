// A falling leaf's picture: a five-lobed maple leaf turning from gold at its
// heart to red at its tips, with pale veins and a short stem.

#include <cmath>

#include "tools/assets/Objects3dAssets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintLeaf() {
  constexpr int kSize = 128;
  constexpr float kCx = 64, kCy = 74;
  SpriteCanvas canvas(kSize, kSize, 3);
  const Color gold = Srgb(0xf2b632), orange = Srgb(0xe4701e), red = Srgb(0xb8281a),
              vein = Srgb(0xf7d57a);
  canvas.Draw([&](float x, float y) {
    const float dx = x - kCx, dy = y - kCy;
    const float r = std::hypot(dx, dy);
    const float angle = std::atan2(dx, -dy);  // 0 up, clockwise
    // Five pointed lobes (up, two sides, two lower), the bottom cut away for the stem.
    const float lobes = std::pow(std::fabs(std::cos(angle * 2.5f)), 0.6f);
    const float serration = 0.05f * std::fabs(std::sin(angle * 14.0f));
    const float reach = 58 * (0.45f + 0.55f * lobes - serration) *
                        (1 - 0.55f * SmoothStep(2.3f, 3.0f, std::fabs(angle)));
    const float leaf = Cover(r - reach, 1.2f);
    const float stem = Cover(SegmentDistance(x, y, kCx, kCy, kCx + 3, 126) - 1.6f);
    const float a = std::max(leaf, stem);
    if (a <= 0) return Paint{};
    Color c = Mix(gold, orange, SmoothStep(10, 40, r));
    c = Mix(c, red, SmoothStep(30, 56, r) * (0.6f + 0.4f * Fbm(x * 0.08f, y * 0.08f, 7, 3)));
    // Veins along the lobes' centre lines.
    const float lobeLine = std::fabs(std::sin(angle * 2.5f)) * r;
    c = Mix(c, vein, 0.7f * Cover(lobeLine - 0.9f) * SmoothStep(50, 10, r));
    c = Mix(c, Srgb(0x7a3a12), stem * (1 - leaf));
    return Paint{c, a};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
