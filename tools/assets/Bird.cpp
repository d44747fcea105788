// The bird sprite sheet: eight frames of one wing beat of a gull-like bird
// seen from the side, facing right, in dark silhouette with a faint lighter
// belly so it reads against an evening or daytime sky. The wing bends at an
// elbow and its outer part lags the inner one, so the beat looks flexible
// rather than hinged; the far wing follows behind the body.

#include <cmath>
#include <numbers>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {
namespace {

constexpr int kFrames = 8, kSize = 128;

// Direction at `degrees`: 0 points back (left), -90 up, +90 down.
Point Direction(float degrees) {
  const float a = degrees * std::numbers::pi_v<float> / 180.0f;
  return {-std::cos(a), std::sin(a)};
}

// The wing as a closed outline: the leading edge runs from the shoulder over
// the elbow to the tip, the trailing edge comes back a chord's width behind
// it (along the body), so the wing has area in every pose.
std::vector<Point> Wing(Point root, float beat, float reach) {
  const float inner = -12.0f - 58.0f * std::cos(beat);
  const float outer = -18.0f - 62.0f * std::cos(beat - 0.9f);
  const Point a = Direction(inner), b = Direction(outer);
  const Point elbow{root.x + a.x * 22 * reach, root.y + a.y * 22 * reach};
  const Point tip{elbow.x + b.x * 36 * reach, elbow.y + b.y * 36 * reach};
  const Point middle{(elbow.x + tip.x) * 0.5f, (elbow.y + tip.y) * 0.5f};
  return {{root.x + 5, root.y}, elbow, middle, tip, {middle.x - 7 * reach, middle.y + 1},
          {elbow.x - 11 * reach, elbow.y + 1.5f}, {root.x - 13 * reach, root.y + 2}};
}

}  // namespace

Image PaintBirdSheet() {
  SpriteCanvas canvas(kFrames * kSize, kSize);
  const Color dark = Srgb(0x262a31), wingDark = Srgb(0x1f2228), belly = Srgb(0x5d636c);
  canvas.Draw([&](float x, float y) {
    const int frame = std::min(int(x / kSize), kFrames - 1);
    const float fx = x - float(frame * kSize), fy = y;
    const float beat = 2.0f * std::numbers::pi_v<float> * float(frame) / kFrames;
    // The body bobs a little against the beat.
    const float bob = 2.5f * std::cos(beat);
    const float cy = 66.0f + bob;

    const float farWing = PolygonDistance(fx, fy, Wing({70, cy - 3}, beat, 0.82f)) - 0.8f;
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
    const Color bodyColour = Mix(dark, belly, 0.7f * underside);
    // Simple "over" of the three layers, front first.
    float alpha = near;
    Color colour = wingDark * near;
    colour += bodyColour * (trunk * (1 - alpha));
    alpha += trunk * (1 - alpha);
    colour += (wingDark * 0.8f) * (far * (1 - alpha));
    alpha += far * (1 - alpha);
    if (alpha > 0) out = {colour * (1.0f / alpha), alpha};
    return out;
  });
  return canvas.Finish();
}

}  // namespace gd::assets
