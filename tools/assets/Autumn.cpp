// The demo's autumn slide: a town square at dusk. A warm sky fading to
// violet, a row of dark roofs, a stone clock tower with a round recess for
// the clock, golden trees on either side and cobbles strewn with leaves.
// Painted in linear light at twice the final size, then averaged down.

#include <array>
#include <cmath>

#include "tools/assets/Objects3dAssets.h"

namespace gd::assets {
namespace {

constexpr int kWidth = 1024, kHeight = 768, kSupersample = 2;
constexpr float kTowerX = 704, kTowerLeft = 628, kTowerRight = 780, kTowerTop = 150;
constexpr float kClockY = 262, kClockRadius = 60;
constexpr float kGround = 560;

Color Sky(float y) {
  static const std::array<GradientStop, 5> kStops = {
      {{0.0f, 0x2a2f5c}, {0.25f, 0x5b4a7a}, {0.5f, 0xc3707a}, {0.68f, 0xf0a46a}, {0.8f, 0xf9d08a}}};
  return Gradient(kStops, y / kGround);
}

// A tree canopy: a lumpy blob of foliage around (cx, cy).
float Canopy(float x, float y, float cx, float cy, float rx, float ry, uint32_t seed) {
  const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
  return d - 0.75f - 0.45f * Fbm(x * 0.02f, y * 0.02f, seed, 4);
}

Color Paint(float x, float y) {
  Color c = Sky(y);
  // Roofs of the far houses.
  const float roofs =
      kGround - 120 - 40 * std::fabs(std::sin(x * 0.012f)) - 25 * Fbm(x * 0.01f, 0, 3, 2);
  if (y > roofs) c = Mix(Srgb(0x3b2a3a), Srgb(0x2a1f2c), SmoothStep(roofs, kGround, y));
  // Lit windows in the houses.
  if (y > roofs + 20 && y < kGround - 10) {
    const float wx = std::fmod(x, 46.0f), wy = std::fmod(y - roofs, 38.0f);
    if (wx > 18 && wx < 30 && wy > 12 && wy < 28 &&
        Hash(int(x / 46), int((y - roofs) / 38), 5) > 0.55f) {
      c = Srgb(0xf7c46a);
    }
  }
  // The ground: cobbles in the dusk light, strewn with leaves.
  if (y > kGround) {
    const float depth = (y - kGround) / (kHeight - kGround);
    const float cobble = ValueNoise(x * 0.08f / (0.3f + depth), y * 0.12f / (0.3f + depth), 11);
    c = Mix(Srgb(0x5a4a44), Srgb(0x8a7262), 0.3f + 0.5f * cobble);
    c = c * (0.6f + 0.5f * depth);
    const float leaves = Fbm(x * 0.05f, y * 0.09f, 21, 3);
    if (leaves > 0.62f)
      c = Mix(c, Mix(Srgb(0xd8761e), Srgb(0xa8301a), ValueNoise(x * 0.2f, y * 0.3f, 9)), 0.85f);
  }
  // The tower: stone blocks, a pointed roof and the clock recess.
  const bool inTower = x > kTowerLeft && x < kTowerRight && y > kTowerTop && y < kGround + 10;
  const float roofHalf = (y - (kTowerTop - 90)) * 0.95f;
  const bool inRoof = y <= kTowerTop && y > kTowerTop - 90 && std::fabs(x - kTowerX) < roofHalf;
  if (inTower) {
    const float row = std::floor(y / 22), offset = std::fmod(row, 2.0f) * 18;
    const float mortar = std::min(std::fmod(y, 22.0f), std::fmod(x + offset, 36.0f));
    c = Mix(Srgb(0x9a8a78), Srgb(0xc2ae94), 0.4f + 0.5f * ValueNoise(x * 0.05f, y * 0.05f, 31));
    if (mortar < 2) c = c * 0.7f;
    c = c * (0.75f + 0.35f * SmoothStep(kTowerLeft, kTowerRight, x));  // lit from the right
    const float r = std::hypot(x - kTowerX, y - kClockY);
    if (r < kClockRadius + 10)
      c = Mix(Srgb(0x4a3c32), Srgb(0x6a5646), SmoothStep(kClockRadius, kClockRadius + 10, r));
    // An arched door at the foot.
    if (std::fabs(x - kTowerX) < 22 && y > kGround - 50 &&
        std::hypot(x - kTowerX, std::max(0.0f, kGround - 28 - y)) < 22) {
      c = Srgb(0x2a1c14);
    }
  } else if (inRoof) {
    c = Mix(Srgb(0x3a2a30), Srgb(0x6a4a48), SmoothStep(kTowerX - roofHalf, kTowerX + roofHalf, x));
  }
  // Golden trees on either side of the tower.
  struct Tree {
    float x, y, rx, ry;
    uint32_t seed;
  };
  constexpr Tree kTrees[] = {
      {150, 330, 190, 170, 41}, {420, 380, 150, 140, 42}, {930, 340, 170, 180, 43}};
  for (const Tree& t : kTrees) {
    const float trunk = std::fabs(x - t.x) - 14 + (y - t.y) * 0.02f;
    if (trunk < 0 && y > t.y && y < kGround + 20)
      c = Mix(Srgb(0x2a1a12), Srgb(0x4a3020), ValueNoise(x * 0.3f, y * 0.02f, 3));
    const float d = Canopy(x, y, t.x, t.y, t.rx, t.ry, t.seed);
    if (d < 0) {
      const float light = SmoothStep(t.y + t.ry, t.y - t.ry, y) * 0.6f +
                          0.4f * Fbm(x * 0.06f, y * 0.06f, t.seed + 9, 3);
      c = Mix(Mix(Srgb(0x8a2e10), Srgb(0xd0741c), light), Srgb(0xf6c044),
              SmoothStep(0.6f, 0.95f, light));
    }
  }
  return c;
}

}  // namespace

Image PaintAutumn() {
  Image big(kWidth * kSupersample, kHeight * kSupersample);
  for (int y = 0; y < big.Height(); ++y) {
    for (int x = 0; x < big.Width(); ++x) {
      big.Set(x, y, Paint((float(x) + 0.5f) / kSupersample, (float(y) + 0.5f) / kSupersample));
    }
  }
  return big.Downsample(kSupersample);
}

}  // namespace gd::assets
