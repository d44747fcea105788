// The flower sprite: a pink bloom of eight petals round a golden centre on a
// slender stem with two leaves. The stem rises from the middle of the
// picture's bottom edge, so a flower sprite sways about its foot there.
// 128 × 256 pixels.

#include <cmath>
#include <numbers>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintFlower() {
  // Drawn in a 64 × 128 frame of reference, painted at twice that size so
  // the flower stays sharp when shown large.
  constexpr int kWidth = 64, kHeight = 128, kScale = 2;
  SpriteCanvas canvas(kWidth * kScale, kHeight * kScale);
  auto cover = [](float d) { return Cover(d * kScale); };
  const Color stem = Srgb(0x3f7a2a), stemLight = Srgb(0x79b14a), leaf = Srgb(0x4f9233), leafDark = Srgb(0x2f5e1f);
  const Color petal = Srgb(0xe2508e), petalTip = Srgb(0xffb5d2), centre = Srgb(0xf2b821), centreDark = Srgb(0x9b5a12);
  std::vector<Point> stemLine;
  for (int i = 0; i <= 12; ++i) {
    const float t = float(i) / 12;
    stemLine.push_back({32 + 3.0f * std::sin(t * 3.0f), 127.5f - t * 92});
  }
  const Point bloom{31, 30};
  canvas.Draw([&](float px, float py) {
    const float x = px / kScale, y = py / kScale;
    const float stemD = TaperedStrokeDistance(x, y, stemLine, 2.1f, 1.3f);
    const float leaves = std::min(EllipseDistance(x, y, 44.9f, 87.7f, 12, 4, -0.55f), EllipseDistance(x, y, 25.4f, 73.8f, 11, 3.6f, 0.6f));
    const float green = std::min(stemD, leaves);
    const float g = cover(green);
    const Color greenColour =
        leaves < stemD ? Mix(leafDark, leaf, SmoothStep(-3, 0.5f, -std::abs(y - (87.7f - (x - 44.9f) * 0.6f)) + 2))
                       : Mix(stem, stemLight, SmoothStep(-1.5f, 1.5f, 32 - x));

    // Petals: eight ellipses round the centre, alternating slightly in size.
    float petals = 1e9f, along = 0;
    for (int i = 0; i < 8; ++i) {
      const float a = (float(i) + 0.2f) * std::numbers::pi_v<float> / 4;
      const float reach = i % 2 ? 12.5f : 13.5f;
      const float cx = bloom.x + std::cos(a) * reach * 0.85f, cy = bloom.y + std::sin(a) * reach * 0.85f;
      const float d = EllipseDistance(x, y, cx, cy, reach * 0.75f, 5.2f, a);
      if (d < petals) {
        petals = d;
        along = Clamp01(std::hypot(x - bloom.x, y - bloom.y) / (reach * 1.6f));
      }
    }
    const float p = cover(petals);
    // A thin darker line between overlapping petals keeps them apart.
    const Color petalColour = Mix(petal, petalTip, SmoothStep(0.35f, 1.0f, along)) * (0.85f + 0.15f * Clamp01(-petals / 2));
    const float disc = std::hypot(x - bloom.x, y - bloom.y) - 6.5f;
    const float c = cover(disc);
    const float dots = 0.5f + 0.5f * std::sin(x * 2.3f) * std::sin(y * 2.3f);
    const Color discColour = Mix(centre, centreDark, Clamp01(0.35f * dots + SmoothStep(-6.5f, 0, disc) * 0.5f));

    float alpha = c;
    Color colour = discColour * c;
    colour += petalColour * (p * (1 - alpha));
    alpha += p * (1 - alpha);
    colour += greenColour * (g * (1 - alpha));
    alpha += g * (1 - alpha);
    if (alpha <= 0) return Paint{};
    return Paint{colour * (1.0f / alpha), alpha};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
