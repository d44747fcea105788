// Pictures the screen effects read: the flame pattern and the noise of the
// fire, the bump maps of the heat haze and of the water, and a mask of the
// default background's lake. They are data rather than pictures to look at:
// each channel holds the value the effect reads (stored through the sRGB
// curve the encoder applies, so the file holds the value itself), and all
// but the mask tile seamlessly in both directions.

#include <cmath>

#include "tools/assets/Assets.h"

namespace gd::assets {
namespace {

constexpr int kSize = 256;
constexpr float kTwoPi = 6.2831853f;

// Value noise on a lattice that repeats every `period` cells.
float PeriodicNoise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = Hash(wrap(ix), wrap(iy), seed), b = Hash(wrap(ix + 1), wrap(iy), seed);
  const float c = Hash(wrap(ix), wrap(iy + 1), seed), d = Hash(wrap(ix + 1), wrap(iy + 1), seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

// Octaves of periodic noise over (u, v) in [0, 1), repeating at 1; in [0, 1).
float PeriodicFbm(float u, float v, int cells, uint32_t seed, int octaves, float gain = 0.5f) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    const int period = cells << i;
    sum += PeriodicNoise(u * float(period), v * float(period), period, seed + uint32_t(i) * 131u) *
           amplitude;
    total += amplitude;
    amplitude *= gain;
  }
  return sum / total;
}

// Stores data values so that the encoded file holds them as they are.
void SetData(Image& image, int x, int y, float r, float g, float b, float a = 1.0f) {
  image.Set(x, y, {SrgbToLinear(Clamp01(r)), SrgbToLinear(Clamp01(g)), SrgbToLinear(Clamp01(b))},
            a);
}

// A bump map: the slope of a periodic height field, 0.5 for flat, in red
// (across) and green (down).
Image BumpMap(int cells, uint32_t seed, int octaves, float gain, float steepness) {
  Image height(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float h = PeriodicFbm(float(x) / kSize, float(y) / kSize, cells, seed, octaves, gain);
      height.Set(x, y, {h, h, h});
    }
  Image bump(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const auto at = [&](int i, int j) {
        return height.At((i + kSize) % kSize, (j + kSize) % kSize).r;
      };
      const float du = (at(x + 1, y) - at(x - 1, y)) * steepness;
      const float dv = (at(x, y + 1) - at(x, y - 1)) * steepness;
      SetData(bump, x, y, 0.5f + du, 0.5f + dv, 1.0f);
    }
  return bump;
}

}  // namespace

Image PaintFlamePattern() {
  Image image(kSize, kSize);
  for (int x = 0; x < kSize; ++x) {
    const float u = (float(x) + 0.5f) / kSize;
    // The fire burns across the middle of the band, fading out to the sides.
    const float envelope = SmoothStep(0.31f, 0.41f, u) * SmoothStep(0.69f, 0.59f, u);
    // Tongues of different heights: a few broad ones and many small ones.
    const float tongues = 0.35f * (0.5f + 0.5f * std::sin(u * kTwoPi * 11.0f + 1.3f)) +
                          0.65f * PeriodicFbm(u, 0.5f, 24, 701, 3);
    const float reach = envelope * (0.2f + 0.37f * tongues);
    for (int y = 0; y < kSize; ++y) {
      const float v = (float(y) + 0.5f) / kSize;
      constexpr float kFoot =
          0.84f;  // where the flames stand, in band heights (the band ends at 0.95)
      float value = 0;
      if (v < kFoot + 0.04f && reach > 0) {
        const float up = (kFoot - v) / reach;  // 0 at the foot, 1 at the tip
        const float body = up < 0 ? SmoothStep(0.04f, 0.0f, v - kFoot) : Clamp01(1 - up);
        value = std::pow(body, 0.8f) * (0.6f + 0.4f * envelope);
      }
      SetData(image, x, y, value, value, value);
    }
  }
  return image;
}

Image PaintFireNoise() {
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float n = PeriodicFbm(float(x) / kSize, float(y) / kSize, 4, 811, 5, 0.55f);
      const float value = Clamp01((n - 0.5f) * 1.8f + 0.5f);
      SetData(image, x, y, value, value, value);
    }
  return image;
}

Image PaintHazeBump() {
  return BumpMap(4, 907, 4, 0.5f, 10.0f);
}

Image PaintWaterBump() {
  return BumpMap(6, 1009, 3, 0.5f, 9.0f);
}

Image PaintLakeMask() {
  constexpr int kWidth = 256, kHeight = 192;
  constexpr float kWaterLine = 0.655f;  // as the default background paints it
  Image image(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float v = (float(y) + 0.5f) / kHeight;
      // Just below the far shore the water is calm; the effect grows in.
      const float m = SmoothStep(kWaterLine + 0.005f, kWaterLine + 0.06f, v);
      SetData(image, x, y, m, m, m);
    }
  return image;
}

}  // namespace gd::assets
