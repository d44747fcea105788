#pragma once
// Pictures as the asset generators paint them: linear-light RGBA floats, plus
// the deterministic noise and small maths helpers they share. Nothing here
// depends on a random number library, so every run paints the same pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace gd::assets {

struct Color {
  float r = 0, g = 0, b = 0;

  Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b}; }
  Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b}; }
  Color operator*(float k) const { return {r * k, g * k, b * k}; }
  Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b}; }
  Color& operator+=(Color o) { return *this = *this + o; }
};

// A colour written as sRGB 0xRRGGBB, converted to linear light.
Color Srgb(uint32_t hex);
float SrgbToLinear(float c);
float LinearToSrgb(float c);

inline float Clamp01(float x) {
  return std::clamp(x, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline Color Mix(Color a, Color b, float t) {
  return a + (b - a) * t;
}
// A colour ramp: stops at increasing positions, blended smoothly between
// them, the end colours held beyond the first and last stop.
struct GradientStop {
  float at;
  uint32_t rgb;
};
Color Gradient(std::span<const GradientStop> stops, float at);

// Compresses highlights above `knee` smoothly instead of clipping them.
float ToneMap(float x, float knee);

inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

class Image {
 public:
  Image(int width, int height) : width_(width), height_(height), px_(size_t(width) * height * 4) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  void Set(int x, int y, Color c, float alpha = 1.0f) {
    float* p = &px_[(size_t(y) * width_ + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = alpha;
  }
  Color At(int x, int y) const {
    const float* p = &px_[(size_t(y) * width_ + x) * 4];
    return {p[0], p[1], p[2]};
  }
  float AlphaAt(int x, int y) const { return px_[(size_t(y) * width_ + x) * 4 + 3]; }
  // Bilinear sample at pixel coordinates, clamped to the edges.
  Color Sample(float x, float y) const;
  // Averages factor × factor blocks: the last step of supersampling.
  Image Downsample(int factor) const;

 private:
  int width_, height_;
  std::vector<float> px_;
};

// Integer hash of a lattice point and seed, mapped to [0, 1).
float Hash(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1).
float ValueNoise(float x, float y, uint32_t seed);
// Sum of `octaves` octaves of value noise, normalised to [0, 1).
float Fbm(float x, float y, uint32_t seed, int octaves, float gain = 0.5f);

}  // namespace gd::assets
