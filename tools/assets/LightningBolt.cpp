// The lightning bolt: a jagged white-hot channel from the top of the picture
// to the bottom, with a few thinner forks branching off downwards, all
// wrapped in a blue-violet glow. The channel fills the picture's height so a
// bolt sprite reaches from the cloud to the ground.

#include <cmath>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {

Image PaintLightningBolt() {
  constexpr int kWidth = 128, kHeight = 512;
  Sequence random(0xb017);
  struct Channel {
    std::vector<Point> path;
    float width;  // core half width in pixels
    float glow;   // glow strength
  };
  std::vector<Channel> channels;
  channels.push_back({JaggedPath({64, 2}, {60, 508}, 0.12f, 7, random), 1.5f, 1.0f});
  const std::vector<Point> main = channels.front().path;
  // Forks start on the main channel and run down and sideways, thinning.
  const int forkAt[] = {22, 41, 63, 80, 97};
  const float forkDx[] = {-26, 28, -24, 30, -16};
  const float forkLength[] = {150, 120, 110, 90, 60};
  for (int i = 0; i < 5; ++i) {
    const Point start = main[size_t(forkAt[i])];
    const Point end{std::clamp(start.x + forkDx[i], 16.0f, float(kWidth - 16)), start.y + forkLength[i]};
    channels.push_back({JaggedPath(start, end, 0.2f, 5, random), 0.8f, 0.6f});
  }
  SpriteCanvas canvas(kWidth, kHeight, 2);
  const Color white = Srgb(0xffffff), inner = Srgb(0xdfe6ff), outer = Srgb(0x8f8cff);
  canvas.Draw([&](float x, float y) {
    float core = 0, halo = 0, tint = 0;
    for (const Channel& c : channels) {
      const float d = PolylineDistance(x, y, c.path);
      core = std::max(core, Cover(d - c.width, 1.2f));
      halo = std::max(halo, c.glow * (0.55f * std::exp(-d / 3.5f) + 0.3f * std::exp(-d / 14.0f)));
      tint = std::max(tint, c.glow * std::exp(-d / 5.0f));
    }
    // The glow fades out towards the picture's edges so the bolt has no hard cut.
    const float ends = SmoothStep(0, 18, y) * SmoothStep(0, 10, float(kHeight) - y) * SmoothStep(0, 10, x) *
                       SmoothStep(0, 10, float(kWidth) - x);
    const float alpha = Clamp01(std::max(core, halo) * ends);
    const Color colour = Mix(Mix(outer, inner, Clamp01(tint)), white, core);
    return Paint{colour, alpha};
  });
  return canvas.Finish();
}

}  // namespace gd::assets
