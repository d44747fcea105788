// The glyph sheet of the falling-code layer: sixteen glyphs of our own
// design stacked in one column, each built from two to four strokes between
// the points of a small grid (a vertical spine is common to most, so the
// column reads as script), white with a faint glow on transparency. The
// layer splits the sheet into (height ÷ width + 2) rows, so a 64 × 896 sheet
// gives 16 rows of 64 × 56.

#include <cmath>
#include <vector>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintGlyphSheet() {
  constexpr int kWidth = 64, kRowHeight = 56, kGlyphs = 16;
  SpriteCanvas canvas(kWidth, kRowHeight * kGlyphs);
  // Grid points of a glyph: 3 columns × 4 rows inside its cell.
  auto gridX = [](int i) { return 18.0f + 14.0f * static_cast<float>(i); };
  auto gridY = [](int i) { return 9.0f + 12.5f * static_cast<float>(i); };
  struct Stroke {
    Point a, b;
  };
  std::vector<std::vector<Stroke>> glyphs;
  Sequence random(0x6C79u);
  for (int g = 0; g < kGlyphs; ++g) {
    std::vector<Stroke> strokes;
    const int spine = static_cast<int>(random.Next() * 3);
    if (g % 5 != 4) strokes.push_back({{gridX(spine), gridY(0)}, {gridX(spine), gridY(3)}});
    const int extra = 2 + static_cast<int>(random.Next() * 2.5f);
    for (int s = 0; s < extra; ++s) {
      const int x0 = static_cast<int>(random.Next() * 3), y0 = static_cast<int>(random.Next() * 4);
      int x1 = static_cast<int>(random.Next() * 3), y1 = static_cast<int>(random.Next() * 4);
      if (x1 == x0 && y1 == y0) x1 = (x0 + 1) % 3, y1 = (y0 + 2) % 4;
      strokes.push_back({{gridX(x0), gridY(y0)}, {gridX(x1), gridY(y1)}});
    }
    glyphs.push_back(std::move(strokes));
  }
  const Color core = Srgb(0xffffff), glow = Srgb(0xd8ffe0);
  canvas.Draw([&](float x, float y) {
    const int g = std::min(static_cast<int>(y / kRowHeight), kGlyphs - 1);
    const float ly = y - static_cast<float>(g * kRowHeight);
    float d = 1e9f;
    for (const Stroke& s : glyphs[static_cast<size_t>(g)]) d = std::min(d, SegmentDistance(x, ly, s.a.x, s.a.y, s.b.x, s.b.y));
    const float stroke = Cover(d - 3.2f, 1.2f);
    const float halo = 0.35f * std::exp(-std::max(d - 3.0f, 0.0f) / 3.5f);
    const float alpha = std::max(stroke, halo);
    return Paint{Mix(glow, core, stroke), Clamp01(alpha)};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
