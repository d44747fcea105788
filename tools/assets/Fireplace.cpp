// A fireplace in a dark room by night, the background of the flame layer:
// the fire itself is drawn by the layer, so the picture holds the cold
// hearth in the warm light the fire will throw:
//   wall      dark plaster, warmer and brighter towards the fire;
//   surround  a stone chimney breast of irregular blocks and a wooden mantel
//             with a candle stick and a jug on it;
//   opening   a sooty arch across the middle of the lower part, the back
//             glowing above a bed of embers and three logs;
//   floor     dark boards and a stone hearth slab.
// Painted at twice the size and averaged down; fixed seeds throughout.

#include <cmath>

#include "tools/assets/Assets.h"

namespace gd::assets {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSupersample = 2;
constexpr float kFireU = 0.5f, kFireV = 0.88f;

// The warm light of the fire at (u, v): strong near the opening, falling off.
float FireLight(float u, float v) {
  const float du = (u - kFireU) * 1.33f, dv = v - kFireV;
  return 0.08f + 1.1f * std::exp(-(du * du + dv * dv) / 0.09f);
}

bool InOpening(float u, float v) {
  constexpr float kLeft = 0.31f, kRight = 0.69f, kTop = 0.54f, kBottom = 0.95f;
  if (u < kLeft || u > kRight || v > kBottom) return false;
  // An arch: the top rises towards the middle.
  const float x = (u - 0.5f) / (kRight - 0.5f);
  return v > kTop - 0.05f * (1 - x * x);
}

// Irregular stone blocks: the block colour, with dark mortar between.
Color Stone(float u, float v) {
  const float row = v * 14.0f;
  const int r = int(std::floor(row));
  const float shift = Hash(r, 3, 91) * 0.8f;
  const float col = u * 9.0f + shift;
  const int c = int(std::floor(col));
  const float fu = col - float(c), fv = row - float(r);
  const float mortar = SmoothStep(0.0f, 0.06f, fu) * SmoothStep(1.0f, 0.94f, fu) *
                       SmoothStep(0.0f, 0.1f, fv) * SmoothStep(1.0f, 0.9f, fv);
  const float tone = 0.7f + 0.5f * Hash(c, r, 17) + 0.25f * (Fbm(u * 60, v * 60, 23, 3) - 0.5f);
  const Color block = Mix(Srgb(0x6b6258), Srgb(0x8a7a66), Hash(c, r, 29)) * tone;
  return Mix(Srgb(0x1a1512), block, mortar);
}

Color Paint(float u, float v) {
  const float light = FireLight(u, v);
  const Color warm = Srgb(0xffb070);
  // Wall: plaster.
  Color c = Srgb(0x3a2a22) * (0.8f + 0.3f * Fbm(u * 8, v * 8, 5, 4)) * warm * light * 0.9f;
  // Chimney breast.
  if (u > 0.2f && u < 0.8f && v > 0.36f && v < 0.96f) c = Stone(u, v) * warm * light;
  // Mantel beam with a darker lower edge.
  if (u > 0.16f && u < 0.84f && v > 0.33f && v < 0.385f) {
    const float grain = 0.75f + 0.35f * Fbm(u * 40, v * 300, 41, 3);
    c = Srgb(0x4a2c18) * grain * warm * (light * 0.8f) * (v > 0.375f ? 0.6f : 1.0f);
  }
  // A candle stick and a jug on the mantel.
  if (std::abs(u - 0.27f) < 0.006f && v > 0.25f && v < 0.33f)
    c = Srgb(0xe8dcc0) * warm * light * 0.7f;
  if (std::abs(u - 0.27f) < 0.018f && v > 0.318f && v < 0.33f) c = Srgb(0x8a6a30) * warm * light;
  {
    const float jx = (u - 0.72f) / 0.028f, jy = (v - 0.295f) / 0.036f;
    if (jx * jx + jy * jy < 1.0f && v < 0.33f)
      c = Srgb(0x5a3a2a) * warm * light * (0.7f + 0.4f * -jx);
  }
  // The opening: soot, warmer and brighter low down where the embers are.
  if (InOpening(u, v)) {
    const float glow =
        std::exp(-std::pow((v - 0.95f) / 0.12f, 2.0f)) * (1 - std::pow((u - 0.5f) / 0.19f, 2.0f));
    c = Srgb(0x0c0806) * (0.7f + 0.4f * Fbm(u * 30, v * 30, 61, 3)) +
        Srgb(0xff6a1a) * (0.55f * std::max(glow, 0.0f));
    // Embers: a bed of glowing specks.
    if (v > 0.915f) {
      const float e = Fbm(u * 120, v * 120, 71, 2);
      c += Srgb(0xff5a10) * (SmoothStep(0.55f, 0.75f, e) * 1.4f);
    }
    // Three logs, lying across, with glowing cracks.
    const float logs[3][3] = {{0.9f, 0.40f, 0.60f}, {0.915f, 0.47f, 0.66f}, {0.885f, 0.36f, 0.52f}};
    for (const auto& log : logs) {
      const float dv = (v - log[0]) / 0.016f;
      if (u > log[1] && u < log[2] && dv * dv < 1) {
        const float shade = 0.6f + 0.4f * std::sqrt(1 - dv * dv);
        c = Srgb(0x2a1a10) * shade * (0.8f + 0.4f * Fbm(u * 90, v * 20, 83, 2));
        const float crack = Fbm(u * 70, v * 140, 97, 2);
        c += Srgb(0xff7020) * (SmoothStep(0.62f, 0.72f, crack) * (1.2f - 0.6f * dv));
      }
    }
  }
  // The hearth slab and the floor boards.
  if (v >= 0.95f && u > 0.16f && u < 0.84f) {
    c = Srgb(0x5a5048) * (0.8f + 0.3f * Fbm(u * 30, v * 30, 101, 3)) * warm * light;
  } else if (v >= 0.96f) {
    const float board = std::fmod(u * 7.0f, 1.0f);
    c = Srgb(0x3a2414) * (0.7f + 0.3f * Fbm(u * 6, v * 120, 111, 3)) *
        SmoothStep(0.0f, 0.02f, board) * warm * light;
  }
  return c;
}

}  // namespace

Image PaintFireplace() {
  Image big(kWidth * kSupersample, kHeight * kSupersample);
  for (int y = 0; y < big.Height(); ++y)
    for (int x = 0; x < big.Width(); ++x) {
      const float u = (float(x) + 0.5f) / float(big.Width()),
                  v = (float(y) + 0.5f) / float(big.Height());
      Color c = Paint(u, v);
      c = {ToneMap(c.r, 0.8f), ToneMap(c.g, 0.8f), ToneMap(c.b, 0.8f)};
      big.Set(x, y, c);
    }
  return big.Downsample(kSupersample);
}

}  // namespace gd::assets
