// The candle animation: eight frames of a burning candle. A cream wax
// cylinder, rounded by its shading, with a drip running down its side and a
// shallow pool of molten wax lit by the flame, standing in a brass dish; a dark wick; the flame a
// teardrop, blue at its root, a white-yellow core inside an orange mantle,
// wrapped in a warm glow. From frame to frame the flame stretches, shrinks
// and sways a little, and the frame times vary, so the flicker never looks
// mechanical.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {
namespace {

constexpr int kWidth = 64, kHeight = 128, kFrames = 8;

struct Flicker {
  float height;  // flame height in pixels
  float sway;    // sideways shift of the tip in pixels
  float glow;    // brightness of the halo
};

constexpr Flicker kFlicker[kFrames] = {{36, 0.0f, 1.0f},  {39, 1.2f, 1.05f}, {34, 2.0f, 0.95f}, {31, 0.8f, 0.9f},
                                       {35, -1.0f, 0.97f}, {40, -1.8f, 1.08f}, {37, -0.6f, 1.0f}, {33, 0.6f, 0.93f}};
constexpr float kSeconds[kFrames] = {0.10f, 0.08f, 0.12f, 0.09f, 0.11f, 0.07f, 0.10f, 0.13f};

Image PaintFrame(const Flicker& f) {
  SpriteCanvas canvas(kWidth, kHeight);
  const Color wax = Srgb(0xf3e7cc), waxShade = Srgb(0xb59d78), waxLit = Srgb(0xfff4d8);
  const Color wick = Srgb(0x1a120c), flameBlue = Srgb(0x3c5cff), mantle = Srgb(0xff8a1e), core = Srgb(0xfff6d2);
  const Color halo = Srgb(0xffb450);
  constexpr float kTop = 72, kLeft = 20, kRight = 44, kBase = 62;  // wax top, sides; flame root
  constexpr float kDish = 114;                                     // the dish's rim
  canvas.Draw([&](float x, float y) {
    // Wax: a cylinder with an elliptical top rim and a drip down the front.
    const float cx = (kLeft + kRight) * 0.5f, rx = (kRight - kLeft) * 0.5f;
    const float cylinder = std::max(std::abs(x - cx) - rx, kTop - y);
    const float rim = EllipseDistance(x, y, cx, kTop, rx, 3.5f);
    const float drip = TaperedStrokeDistance(x, y, {{38, kTop}, {38.5f, 90}, {38, 97}}, 2.2f, 2.6f);
    const float body = std::max(std::min({cylinder, rim, drip}), y - kDish);
    const float w = Cover(body);
    // The dish: a shallow bowl with a bright rim, the wax standing in it.
    const float bowl = std::max(EllipseDistance(x, y, cx, kDish + 2, 26, 9), kDish - 1 - y);
    const float dishRim = EllipseDistance(x, y, cx, kDish, 26, 4.5f);
    const float dish = Cover(std::min(bowl, dishRim));
    Color dishColour = Mix(Srgb(0x6b4a1c), Srgb(0xd8b062), Clamp01(0.6f - (x - cx) / 40 + 0.4f * SmoothStep(6, 0, std::abs(dishRim))));
    dishColour = Mix(dishColour, Srgb(0xffe1a0), 0.5f * Cover(std::abs(dishRim) - 0.6f) * float(y < kDish + 1));
    const float across = (x - cx) / rx;  // -1 .. 1
    Color waxColour = Mix(waxShade, wax, Clamp01(1.1f - across * across));
    // The flame lights the top of the wax and the pool.
    const float lit = std::exp(-(y - kTop) / 14.0f) * f.glow;
    waxColour = Mix(waxColour, waxLit, Clamp01(0.55f * lit));
    if (rim < 0) waxColour = Mix(waxColour, Srgb(0xffd99a), 0.35f * Cover(EllipseDistance(x, y, cx, kTop + 0.5f, rx - 3, 2.2f)));

    // Wick, bending slightly with the flame.
    const float wickD = TaperedStrokeDistance(x, y, {{32, kTop}, {32.3f + 0.3f * f.sway, kBase + 1}}, 1.0f, 0.8f);
    const float k = Cover(wickD);

    // Flame: a teardrop whose width grows from the root, peaks a third of the
    // way up and closes to a point at the tip, the tip shifted by sway.
    const float t = (kBase + 3 - y) / f.height;  // 0 at the root, 1 at the tip
    float flame = 0, inner = 0;
    if (t > -0.2f && t < 1.0f) {
      const float tc = Clamp01(t);
      const float centre = 32 + f.sway * tc * tc;
      const float width = 7.2f * std::pow(Clamp01(t + 0.12f), 0.45f) * std::pow(1 - tc, 0.8f);
      flame = Cover(std::abs(x - centre) - width, 1.2f);
      inner = Cover(std::abs(x - centre) - width * 0.55f, 1.5f) * SmoothStep(0.05f, 0.3f, t) * (1 - SmoothStep(0.55f, 0.85f, t));
      flame *= SmoothStep(-0.2f, 0.05f, t);
    }
    const Color flameColour = Mix(Mix(mantle, flameBlue, 0.8f * (1 - SmoothStep(-0.05f, 0.14f, t))), core, inner);

    // The halo round the flame.
    const float r = std::hypot((x - 32 - 0.5f * f.sway) / 1.0f, (y - (kBase - f.height * 0.35f)) / 1.35f);
    const float glow = 0.42f * f.glow * std::exp(-r / 9.0f) * (1 - SmoothStep(22, 31, r));

    float alpha = flame;
    Color colour = flameColour * flame;
    colour += wick * (k * (1 - alpha));
    alpha += k * (1 - alpha);
    colour += waxColour * (w * (1 - alpha));
    alpha += w * (1 - alpha);
    colour += dishColour * (dish * (1 - alpha));
    alpha += dish * (1 - alpha);
    colour += halo * (glow * (1 - alpha));
    alpha += glow * (1 - alpha);
    if (alpha <= 0) return Paint{};
    return Paint{colour * (1.0f / alpha), alpha};
  });
  return canvas.Finish();
}

}  // namespace

Animation PaintCandle() {
  Animation animation;
  for (int i = 0; i < kFrames; ++i) {
    animation.frames.push_back(PaintFrame(kFlicker[i]));
    animation.seconds.push_back(kSeconds[i]);
  }
  return animation;
}

}  // namespace gd::assets
