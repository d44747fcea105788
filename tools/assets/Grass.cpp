// The grass sprite: a tuft of seven blades rising from the middle of the
// picture's bottom edge, each a tapered curve of its own height and lean,
// dark at the root and lighter towards the tip, with a paler midrib. A grass
// blade sprite stands on its bottom edge and sways about it.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintGrass() {
  constexpr int kWidth = 64, kHeight = 128;
  struct Blade {
    std::vector<Point> line;
    float width;
    Color root, tip;
  };
  std::vector<Blade> blades;
  Sequence random(0x9a55);
  const float roots[] = {24, 36, 29, 40, 21, 33, 44};
  const float leans[] = {-17, 15, -5, 24, -26, 4, 11};
  const float heights[] = {100, 118, 126, 92, 76, 108, 70};
  for (int i = 0; i < 7; ++i) {
    Blade blade;
    const float x0 = roots[i], lean = leans[i], h = heights[i];
    for (int k = 0; k <= 14; ++k) {
      const float t = float(k) / 14;
      // The blade bends more towards its tip: a quadratic lean.
      blade.line.push_back({x0 + lean * t * t, 127.5f - h * t});
    }
    blade.width = random.Range(2.4f, 3.3f);
    blade.root = Mix(Srgb(0x24461a), Srgb(0x2f5a1c), random.Next());
    blade.tip = Mix(Srgb(0x8cc152), Srgb(0xb4cf5c), random.Next());
    blades.push_back(std::move(blade));
  }
  SpriteCanvas canvas(kWidth, kHeight);
  canvas.Draw([&](float x, float y) {
    float alpha = 0;
    Color colour;
    // Front blades last in the list, so composite from the end (front) back.
    for (auto it = blades.rbegin(); it != blades.rend(); ++it) {
      const float d = TaperedStrokeDistance(x, y, it->line, it->width, 0.15f);
      const float c = Cover(d, 0.9f);
      if (c <= 0) continue;
      const float up = Clamp01((127.5f - y) / 126.0f);
      Color blade = Mix(it->root, it->tip, SmoothStep(0.0f, 0.9f, up));
      const float midrib = SmoothStep(0.55f, 0.95f, Clamp01(-d / it->width));
      blade = blade * (1.0f + 0.3f * midrib);
      colour += blade * (c * (1 - alpha));
      alpha += c * (1 - alpha);
    }
    if (alpha <= 0) return Paint{};
    return Paint{colour * (1.0f / alpha), alpha};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
