#pragma once
// Sprite pictures on transparency. Shapes are composited back to front in
// premultiplied linear light at a supersampled resolution, so edges come out
// antialiased and overlapping shapes blend as paint would. `Finish` averages
// the samples down, turns the result back into straight alpha and spreads the
// colour of the painted pixels into the transparent ones around them: a
// texture filtered bilinearly then blends towards the sprite's own edge
// colour instead of towards black, which would draw a dark fringe.
//
// Coordinates are in pixels of the finished picture (x right, y down); the
// shape helpers below measure distances in the same pixels.

#include <cstdint>
#include <vector>

#include "tools/assets/Canvas.h"

namespace gd::assets {

// Straight colour and opacity of one shape at one point.
struct Paint {
  Color color;
  float alpha = 0;
};

class SpriteCanvas {
 public:
  SpriteCanvas(int width, int height, int supersample = 4);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Composites `shade(x, y)` (a Paint) over every sample of the picture.
  template <class Shade>
  void Draw(Shade shade) {
    const float step = 1.0f / float(supersample_);
    for (int sy = 0; sy < height_ * supersample_; ++sy)
      for (int sx = 0; sx < width_ * supersample_; ++sx) {
        const Paint p = shade((float(sx) + 0.5f) * step, (float(sy) + 0.5f) * step);
        if (p.alpha > 0) Over(sx, sy, p);
      }
  }

  // The finished picture, straight alpha, colour spread under the transparency.
  Image Finish() const;

 private:
  void Over(int sx, int sy, const Paint& p);

  int width_, height_, supersample_;
  std::vector<float> premultiplied_;  // r, g, b, a per sample
};

// Coverage of a shape at signed distance d (negative inside), with an edge
// `soft` pixels wide.
inline float Cover(float d, float soft = 1.0f) {
  return Clamp01(0.5f - d / soft);
}

// Distance from (px, py) to the segment a-b; `t` receives the position of the
// nearest point along it, 0 at a and 1 at b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float* t = nullptr);

// Signed distance to an ellipse with centre (cx, cy), radii rx, ry, rotated by
// `angle` radians (an approximation that is exact on the axes).
float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry, float angle = 0);

struct Point {
  float x = 0, y = 0;
};

// Signed distance to a closed polygon (negative inside).
float PolygonDistance(float px, float py, const std::vector<Point>& polygon);

// Signed distance to a stroke along a polyline whose half width runs from
// `startHalfWidth` at its first point to `endHalfWidth` at its last.
float TaperedStrokeDistance(float px, float py, const std::vector<Point>& line, float startHalfWidth,
                            float endHalfWidth);

// Distance to a polyline of no width.
float PolylineDistance(float px, float py, const std::vector<Point>& line);

// A jagged path from a to b, as of an electric spark: each of `levels`
// halvings moves the midpoints sideways by up to `roughness` times the
// segment's length.
std::vector<Point> JaggedPath(Point a, Point b, float roughness, int levels, class Sequence& random);

// Smooth union of two signed distances, rounding the join over `k` pixels.
float SmoothUnion(float a, float b, float k);

// A short deterministic sequence of numbers in [0, 1).
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : seed_(seed) {}
  float Next() { return Hash(int(count_++), 11, seed_); }
  float Range(float lo, float hi) { return Lerp(lo, hi, Next()); }

 private:
  uint32_t seed_;
  uint32_t count_ = 0;
};

}  // namespace gd::assets
