// The bird sprite sheet: eight frames of one wing beat of a gull-like bird
// flying right, seen from the side and a little from above, in dark
// silhouette with a faintly lighter belly so it reads against an evening or
// a night sky. Each wing turns about the body's axis and is projected in
// three-quarter view: the near wing swings down and back, the far one shows
// above the back. A wing bends at its elbow and the outer part lags the inner
// one, so the beat looks flexible rather than hinged.

#include <cmath>
#include <numbers>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {
namespace {

constexpr int kFrames = 8, kSize = 128;

// A wing part of unit length raised by `degrees` (up positive) and swept back
// by `sweep`, on the near (side +1) or far (side −1) side of the body,
// projected onto the picture (x right, y down).
Point Projected(float degrees, float sweep, float side) {
  const float a = degrees * std::numbers::pi_v<float> / 180.0f;
  const float x = -sweep, y = -std::sin(a), z = side * std::cos(a);
  return {x - 0.3f * z, y + 0.35f * z};
}

// The wing as a closed outline: the leading edge runs from the shoulder over
// the elbow to the tip, the trailing edge comes back a chord's width behind
// it (along the body), so the wing has area in every pose.
std::vector<Point> Wing(Point root, float beat, float side) {
  const Point a = Projected(62.0f * std::cos(beat), 0.15f, side);
  const Point b = Projected(66.0f * std::cos(beat - 0.9f), 0.4f, side);
  const Point elbow{root.x + a.x * 24, root.y + a.y * 24};
  const Point tip{elbow.x + b.x * 36, elbow.y + b.y * 36};
  const Point middle{(elbow.x + tip.x) * 0.5f, (elbow.y + tip.y) * 0.5f};
  return {{root.x + 6, root.y}, elbow, middle, tip, {middle.x - 8, middle.y + 1},
          {elbow.x - 12, elbow.y + 1.5f}, {root.x - 12, root.y + 2}};
}

}  // namespace

Image PaintBirdSheet() {
  SpriteCanvas canvas(kFrames * kSize, kSize);
  const Color dark = Srgb(0x1e2127), wingDark = Srgb(0x191b20), belly = Srgb(0x4a4f58);
  canvas.Draw([&](float x, float y) {
    const int frame = std::min(int(x / kSize), kFrames - 1);
    const float fx = x - float(frame * kSize), fy = y;
    const float beat = 2.0f * std::numbers::pi_v<float> * float(frame) / kFrames;
    // The body bobs a little against the beat.
    const float bob = 2.5f * std::cos(beat);
    const float cy = 66.0f + bob;

    const float farWing = PolygonDistance(fx, fy, Wing({68, cy - 4}, beat, -1.0f)) - 0.8f;
    float body = EllipseDistance(fx, fy, 64, cy, 21, 7.5f, -0.06f);
    body = SmoothUnion(body, EllipseDistance(fx, fy, 86, cy - 4, 7.5f, 6.5f), 4.0f);
    // The tail: a short wedge behind the body.
    const std::vector<Point> tail = {{48, cy - 3}, {29, cy - 5}, {27, cy + 3}, {48, cy + 4}};
    body = SmoothUnion(body, PolygonDistance(fx, fy, tail), 3.0f);
    const std::vector<Point> beak = {{92, cy - 6}, {101, cy - 3}, {92, cy - 2}};
    body = std::min(body, PolygonDistance(fx, fy, beak));
    const float nearWing = PolygonDistance(fx, fy, Wing({64, cy - 1}, beat, 1.0f)) - 1.0f;

    // Back to front: far wing, body, near wing, each an opaque silhouette.
    const float far = Cover(farWing), near = Cover(nearWing), trunk = Cover(body);
    Paint out;
    const float underside = SmoothStep(cy - 2, cy + 6, fy);
    const Color bodyColour = Mix(dark, belly, 0.6f * underside);
    // Simple "over" of the three layers, front first.
    float alpha = near;
    Color colour = wingDark * near;
    colour += bodyColour * (trunk * (1 - alpha));
    alpha += trunk * (1 - alpha);
    colour += (wingDark * 0.75f) * (far * (1 - alpha));
    alpha += far * (1 - alpha);
    if (alpha > 0) out = {colour * (1.0f / alpha), alpha};
    return out;
  });
  return canvas.Finish();
}

}  // namespace gd::assets
