// The discharge sprite sheet: four frames of electric sparks leaping from a
// glowing centre to different points around it, blue-white in a violet
// glow. Shown in random order the frames flicker like a live discharge.

#include <cmath>
#include <numbers>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintDischargeSheet() {
  constexpr int kFrames = 4, kSize = 128;
  std::vector<std::vector<std::vector<Point>>> sparks(kFrames);
  Sequence random(0xd15c);
  for (int f = 0; f < kFrames; ++f) {
    const int count = 4 + f % 2;
    for (int i = 0; i < count; ++i) {
      const float angle = 2 * std::numbers::pi_v<float> * (float(i) + random.Range(0.0f, 0.7f)) / float(count);
      const float reach = random.Range(38, 58);
      const Point end{64 + std::cos(angle) * reach, 64 + std::sin(angle) * reach};
      sparks[size_t(f)].push_back(JaggedPath({64, 64}, end, 0.22f, 5, random));
    }
  }
  SpriteCanvas canvas(kFrames * kSize, kSize, 2);
  const Color white = Srgb(0xffffff), blue = Srgb(0xb9c8ff), violet = Srgb(0x7a5cff);
  canvas.Draw([&](float x, float y) {
    const int frame = std::min(int(x / kSize), kFrames - 1);
    const float fx = x - float(frame * kSize);
    float core = 0, halo = 0;
    for (const auto& spark : sparks[size_t(frame)]) {
      const float d = PolylineDistance(fx, y, spark);
      core = std::max(core, Cover(d - 0.9f, 1.2f));
      halo = std::max(halo, 0.5f * std::exp(-d / 3.0f) + 0.25f * std::exp(-d / 9.0f));
    }
    const float r = std::hypot(fx - 64, y - 64);
    const float ball = std::exp(-r * r / (2 * 7.0f * 7.0f));
    // Keep the glow off the frame's border so frames never bleed into each other.
    const float border = SmoothStep(0, 6, std::min({fx, y, kSize - fx, kSize - y}));
    const float alpha = Clamp01(std::max({core, halo, ball}) * border);
    const Color colour = Mix(Mix(violet, blue, Clamp01(halo * 1.6f)), white, std::max(core, ball));
    return Paint{colour, alpha};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
