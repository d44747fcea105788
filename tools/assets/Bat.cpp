// The bat sprite sheet: eight frames of one wing beat of a bat seen from the
// front. Each wing is a membrane stretched from the body over the arm to
// three finger tips, its trailing edge scalloped between the fingers; the
// fingers show as darker bones. Being symmetric, the picture needs no
// mirroring whichever way the bat flies.

#include <cmath>
#include <numbers>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {
namespace {

constexpr int kFrames = 8, kSize = 128;

// Points along a curve from a to b that bows towards `towards` by `depth`.
void Scallop(std::vector<Point>& out, Point a, Point b, Point towards, float depth) {
  const Point mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  const float dx = towards.x - mid.x, dy = towards.y - mid.y;
  const float length = std::max(std::hypot(dx, dy), 1e-3f);
  for (int i = 1; i < 8; ++i) {
    const float t = float(i) / 8.0f, bow = 4.0f * t * (1 - t) * depth;
    out.push_back({Lerp(a.x, b.x, t) + dx / length * bow, Lerp(a.y, b.y, t) + dy / length * bow});
  }
}

struct WingShape {
  std::vector<Point> membrane;
  std::vector<std::vector<Point>> bones;
};

WingShape Wing(float side, float beat) {
  const float lift = std::sin(beat), tipLift = std::sin(beat - 0.7f);
  const float span = 1.0f - 0.12f * std::abs(lift);
  auto at = [&](float x, float y) { return Point{64 + side * x * span, y}; };
  const Point shoulder = at(6, 58), hip = at(6, 76);
  const Point wrist = at(27, 56 - 20 * lift);
  const Point tip1 = at(58, 54 - 30 * tipLift), tip2 = at(52, 74 - 16 * tipLift), tip3 = at(35, 84 - 6 * tipLift);
  WingShape wing;
  auto& m = wing.membrane;
  m = {shoulder, wrist, tip1};
  Scallop(m, tip1, tip2, wrist, 5);
  m.push_back(tip2);
  Scallop(m, tip2, tip3, wrist, 6);
  m.push_back(tip3);
  Scallop(m, tip3, hip, wrist, 7);
  m.push_back(hip);
  wing.bones = {{shoulder, wrist}, {wrist, tip1}, {wrist, tip2}, {wrist, tip3}};
  return wing;
}

}  // namespace

Image PaintBatSheet() {
  SpriteCanvas canvas(kFrames * kSize, kSize);
  const Color membrane = Srgb(0x3a2b2e), bone = Srgb(0x1b1416), fur = Srgb(0x2a1f1f), furLight = Srgb(0x4d3a36);
  canvas.Draw([&](float x, float y) {
    const int frame = std::min(int(x / kSize), kFrames - 1);
    const float fx = x - float(frame * kSize), fy = y;
    const float beat = 2.0f * std::numbers::pi_v<float> * float(frame) / kFrames;
    const float cy = 2.0f * std::cos(beat);  // the body bobs against the beat

    float wingDistance = 1e9f, boneDistance = 1e9f;
    for (float side : {-1.0f, 1.0f}) {
      const WingShape wing = Wing(side, beat);
      std::vector<Point> membranePoints = wing.membrane;
      for (auto& p : membranePoints) p.y += cy;
      wingDistance = std::min(wingDistance, PolygonDistance(fx, fy, membranePoints));
      for (auto bonePoints : wing.bones) {
        for (auto& p : bonePoints) p.y += cy;
        boneDistance = std::min(boneDistance, TaperedStrokeDistance(fx, fy, bonePoints, 1.4f, 0.6f));
      }
    }
    float body = EllipseDistance(fx, fy, 64, 67 + cy, 8.5f, 14, 0);
    body = SmoothUnion(body, EllipseDistance(fx, fy, 64, 51 + cy, 7.5f, 7, 0), 3);
    for (float side : {-1.0f, 1.0f}) {
      const std::vector<Point> ear = {{64 + side * 2.5f, 47 + cy}, {64 + side * 7.5f, 37 + cy}, {64 + side * 8, 49 + cy}};
      body = SmoothUnion(body, PolygonDistance(fx, fy, ear), 1.5f);
    }

    const float w = Cover(wingDistance) * 0.96f, b = Cover(boneDistance), t = Cover(body);
    const Color wingColour = Mix(membrane, bone, b);
    const Color bodyColour = Mix(furLight, fur, SmoothStep(56, 76, fy - cy));
    float alpha = t;
    Color colour = bodyColour * t;
    const float under = std::max(w, b * Cover(wingDistance - 1.5f));
    colour += wingColour * (under * (1 - alpha));
    alpha += under * (1 - alpha);
    // Two faint eyes catch the light.
    for (float side : {-1.0f, 1.0f}) {
      const float eye = Cover(EllipseDistance(fx, fy, 64 + side * 3, 50 + cy, 1.3f, 1.1f)) * t;
      colour = Mix(colour, Srgb(0x8a6a50) * alpha, eye * 0.8f);
    }
    if (alpha <= 0) return Paint{};
    return Paint{colour * (1.0f / alpha), alpha};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
