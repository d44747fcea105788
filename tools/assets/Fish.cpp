// The fish sprite: a goldfish swimming right, seen from the side. An orange
// body shaded darker along the back and paler at the belly, with a faint
// pattern of scales; a forked tail, dorsal, pectoral and belly fins that are
// a little translucent and streaked with rays; a bright eye near the nose.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintFish() {
  constexpr int kWidth = 128, kHeight = 64;
  SpriteCanvas canvas(kWidth, kHeight);
  const Color back = Srgb(0xc4480e), side = Srgb(0xf2861f), belly = Srgb(0xffd49a);
  const Color fin = Srgb(0xf59a3c), finEdge = Srgb(0xffd7a8);
  const std::vector<Point> tail = {{30, 31}, {6, 12}, {12, 31}, {5, 52}};
  const std::vector<Point> dorsal = {{50, 18}, {62, 7}, {80, 10}, {84, 18}};
  const std::vector<Point> pelvic = {{56, 42}, {50, 54}, {64, 47}};
  const std::vector<Point> pectoral = {{82, 38}, {72, 48}, {78, 38}};
  canvas.Draw([&](float x, float y) {
    const float body = EllipseDistance(x, y, 66, 32, 45, 15.5f);
    // Fins behind the body, translucent, with rays fanning out.
    const float finShape = std::min({PolygonDistance(x, y, tail), PolygonDistance(x, y, dorsal),
                                     PolygonDistance(x, y, pelvic)});
    const float fins = Cover(SmoothUnion(finShape, body + 2, 3)) * 0.82f;
    const float rays = 0.5f + 0.5f * std::sin(std::atan2(y - 32, x - 40) * 26.0f);
    const Color finColour = Mix(fin, finEdge, 0.35f * rays + 0.3f * Clamp01(-body / 40));

    const float t = Cover(body);
    const float up = (y - 32) / 15.5f;  // -1 at the back, +1 at the belly
    Color skin = up < 0 ? Mix(side, back, SmoothStep(0.0f, 1.0f, -up)) : Mix(side, belly, SmoothStep(0.1f, 0.9f, up));
    // Scales: a light diamond lattice, fading towards the head and tail.
    const float scale = std::abs(std::sin((x + y) * 0.55f) * std::sin((x - y) * 0.55f));
    skin = skin * (0.92f + 0.12f * scale * SmoothStep(22, 38, x) * (1 - SmoothStep(84, 100, x)));
    // A soft highlight along the upper flank.
    skin += Color{1, 0.9f, 0.7f} * (0.18f * std::exp(-std::pow((y - 24) / 3.5f, 2.0f)) * SmoothStep(40, 60, x) *
                                     (1 - SmoothStep(90, 104, x)));
    // The gill's curve.
    const float gill = std::abs(std::hypot(x - 78, (y - 32) * 0.8f) - 11.5f);
    skin = skin * (1 - 0.25f * Cover(gill - 0.6f) * SmoothStep(18, 26, y) * (1 - SmoothStep(40, 46, y)) *
                           float(x > 84));
    // The eye: a pale ring round a black pupil with a glint.
    const float eye = std::hypot(x - 95, y - 28);
    skin = Mix(skin, Srgb(0xfff1d0), Cover(eye - 4.6f));
    skin = Mix(skin, Srgb(0x120c08), Cover(eye - 3.0f));
    skin = Mix(skin, Color{1, 1, 1}, Cover(std::hypot(x - 96.2f, y - 26.8f) - 0.9f));
    // The pectoral fin lies over the body.
    const float front = Cover(PolygonDistance(x, y, pectoral)) * 0.7f;
    skin = Mix(skin, finColour, front);

    float alpha = t;
    Color colour = skin * t;
    colour += finColour * (fins * (1 - alpha));
    alpha += fins * (1 - alpha);
    if (alpha <= 0) return Paint{};
    return Paint{colour * (1.0f / alpha), alpha};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
