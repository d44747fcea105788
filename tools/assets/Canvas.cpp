/*
 * Converts colours between sRGB bytes and linear light, resamples pictures and makes repeatable
 * noise. Colours enter through Srgb, are blended as linear floats and leave through LinearToSrgb.
 * The noise is layered: Fbm sums octaves of ValueNoise, which blends four Hash values, so
 * coordinates and seed alone decide the result.
 */
#include "tools/assets/Canvas.h"

#include <cmath>

namespace gd::assets {

float SrgbToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float c) {
  c = Clamp01(c);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color Srgb(uint32_t hex) {
  auto channel = [&](int shift) { return SrgbToLinear(float((hex >> shift) & 0xFF) / 255.0f); };
  return {channel(16), channel(8), channel(0)};
}

Color Image::Sample(float x, float y) const {
  x = std::clamp(x, 0.0f, float(width_ - 1));
  y = std::clamp(y, 0.0f, float(height_ - 1));
  // The clamp has removed negatives, so truncation acts as floor. In the last column x1 falls back
  // to x0, which keeps the read inside the row.
  const int x0 = int(x), y0 = int(y);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float fx = x - float(x0), fy = y - float(y0);
  return Mix(Mix(At(x0, y0), At(x1, y0), fx), Mix(At(x0, y1), At(x1, y1), fx), fy);
}

Image Image::Downsample(int factor) const {
  // Integer division drops a remainder: 130 pixels at factor 4 give 32, and the last two are
  // ignored.
  Image out(width_ / factor, height_ / factor);
  const float weight = 1.0f / float(factor * factor);
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x) {
      Color sum;
      float alpha = 0;
      for (int j = 0; j < factor; ++j)
        for (int i = 0; i < factor; ++i) {
          sum += At(x * factor + i, y * factor + j);
          alpha += AlphaAt(x * factor + i, y * factor + j);
        }
      out.Set(x, y, sum * weight, alpha * weight);
    }
  return out;
}

float Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // A float holds 24 bits exactly, so the largest result is 16777215/16777216 and never rounds up
  // to 1.
  return float(h >> 8) / float(1u << 24);
}

float ValueNoise(float x, float y, uint32_t seed) {
  // Floor, not truncation, keeps cells even across zero: x = -0.25 lies in cell -1 with tx = 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  // This quintic has zero slope and curvature at 0 and 1, so neighbouring cells join without a
  // visible crease.
  tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

float Fbm(float x, float y, uint32_t seed, int octaves, float gain) {
  float sum = 0, amplitude = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + uint32_t(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= gain;
    // Rotating each octave a little hides the lattice's rows and columns.
    const float nx = x * 1.6f - y * 1.2f, ny = x * 1.2f + y * 1.6f;
    // The step above also scales by 2, since 1.6² + 1.2² = 4, so each octave doubles the
    // frequency. The offset keeps the octaves' lattices from sharing a point at the origin.
    x = nx + 17.3f, y = ny - 9.1f;
  }
  return sum / total;
}

Color Gradient(std::span<const GradientStop> stops, float at) {
  // Needs at least one stop, because front() and back() are read unconditionally.
  if (at <= stops.front().at) return Srgb(stops.front().rgb);
  for (size_t i = 1; i < stops.size(); ++i) {
    if (at <= stops[i].at) {
      const float t = SmoothStep(stops[i - 1].at, stops[i].at, at);
      return Mix(Srgb(stops[i - 1].rgb), Srgb(stops[i].rgb), t);
    }
  }
  return Srgb(stops.back().rgb);
}

float ToneMap(float x, float knee) {
  // Both branches meet at the knee with slope 1, and the upper one approaches 1. With knee 0.5, x
  // = 1 gives 0.5 + 0.5 * (1 - 1/e), about 0.82. The knee must stay below 1 to avoid dividing by
  // zero.
  return x < knee ? x : knee + (1 - knee) * (1 - std::exp(-(x - knee) / (1 - knee)));
}

}  // namespace gd::assets
