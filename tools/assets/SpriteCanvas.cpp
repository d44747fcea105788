/*
 * Collects paint at several samples per pixel and averages them down, so hard shape edges come out
 * smooth. Over blends into a premultiplied float buffer, so calls must run from back to front;
 * Finish only reads that buffer and builds a straight-alpha image from it. The free functions
 * measure how far a point lies from a shape; those for ellipses, polygons and tapered strokes go
 * negative inside it.
 */
#include "tools/assets/SpriteCanvas.h"

#include <cmath>
#include <limits>

namespace gd::assets {

SpriteCanvas::SpriteCanvas(int width, int height, int supersample)
    : width_(width),
      height_(height),
      supersample_(supersample),
      premultiplied_(size_t(width) * height * supersample * supersample * 4, 0.0f) {}

// sx and sy count samples, not pixels, and must lie inside the enlarged grid. Half-opaque white
// over an empty sample stores 0.5 in all four floats; a second coat makes 0.75.
void SpriteCanvas::Over(int sx, int sy, const Paint& p) {
  float* d = &premultiplied_[(size_t(sy) * width_ * supersample_ + sx) * 4];
  const float a = Clamp01(p.alpha), keep = 1.0f - a;
  d[0] = p.color.r * a + d[0] * keep;
  d[1] = p.color.g * a + d[1] * keep;
  d[2] = p.color.b * a + d[2] * keep;
  d[3] = a + d[3] * keep;
}

Image SpriteCanvas::Finish() const {
  const int n = width_ * height_;
  std::vector<float> rgba(size_t(n) * 4, 0.0f);
  const int rowSamples = width_ * supersample_;
  const float weight = 1.0f / float(supersample_ * supersample_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Averaging premultiplied values keeps empty samples from darkening an edge: one opaque red
      // sample in four gives red 0.25 and alpha 0.25, which divides back to full red.
      float* out = &rgba[(size_t(y) * width_ + x) * 4];
      for (int j = 0; j < supersample_; ++j)
        for (int i = 0; i < supersample_; ++i) {
          const float* s = &premultiplied_[(size_t(y * supersample_ + j) * rowSamples + x * supersample_ + i) * 4];
          for (int c = 0; c < 4; ++c) out[c] += s[c] * weight;
        }
    }

  // Straight colour where there is paint; elsewhere the colour of the nearest
  // painted pixels, spread outwards one ring per pass.
  constexpr float kPainted = 1.0f / 512.0f;
  std::vector<Color> color(n);
  std::vector<uint8_t> known(n, 0);
  Color sum;
  int painted = 0;
  for (int i = 0; i < n; ++i) {
    const float* p = &rgba[size_t(i) * 4];
    if (p[3] > kPainted) {
      color[i] = Color{p[0], p[1], p[2]} * (1.0f / p[3]);
      known[i] = 1;
      sum += color[i];
      ++painted;
    }
  }
  // Texture filtering mixes in the colour of fully transparent neighbours too, so they need a
  // plausible one. Pixels more than 24 rings out take the average instead.
  for (int pass = 0; pass < 24; ++pass) {
    // Marking new pixels in a copy keeps them from feeding others in the same pass, which would
    // smear colour along the scan order.
    std::vector<uint8_t> next = known;
    bool grew = false;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const int i = y * width_ + x;
        if (known[i]) continue;
        Color around;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
            if (known[ny * width_ + nx]) around += color[ny * width_ + nx], ++count;
          }
        if (count) {
          color[i] = around * (1.0f / float(count));
          next[i] = 1;
          grew = true;
        }
      }
    known = std::move(next);
    if (!grew) break;
  }
  const Color average = painted ? sum * (1.0f / float(painted)) : Color{};

  Image image(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int i = y * width_ + x;
      const float alpha = rgba[size_t(i) * 4 + 3];
      image.Set(x, y, known[i] ? color[i] : average, alpha > kPainted ? Clamp01(alpha) : 0.0f);
    }
  return image;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float* t) {
  const float dx = bx - ax, dy = by - ay;
  const float length2 = dx * dx + dy * dy;
  // A segment of zero length counts as the point a.
  const float along = length2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / length2) : 0.0f;
  if (t) *t = along;
  return std::hypot(px - (ax + dx * along), py - (ay + dy * along));
}

// Exact for circles, otherwise an approximation that is right only in sign and on the outline.
// With radii 10 and 5, a point 20 out along the long axis gives 5, not 10.
float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float x = (px - cx) * c + (py - cy) * s;
  const float y = -(px - cx) * s + (py - cy) * c;
  const float k = std::hypot(x / rx, y / ry);
  return (k - 1.0f) * std::min(rx, ry);
}

float PolygonDistance(float px, float py, const std::vector<Point>& polygon) {
  float nearest = std::numeric_limits<float>::max();
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[j], b = polygon[i];
    nearest = std::min(nearest, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
    // An even-odd crossing test. The first condition also rules out level edges, so the division
    // never meets zero.
    if ((b.y > py) != (a.y > py) && px < (a.x - b.x) * (py - b.y) / (a.y - b.y) + b.x) inside = !inside;
  }
  return inside ? -nearest : nearest;
}

float TaperedStrokeDistance(float px, float py, const std::vector<Point>& line, float startHalfWidth,
                            float endHalfWidth) {
  float total = 0;
  for (size_t i = 1; i < line.size(); ++i)
    total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  float best = std::numeric_limits<float>::max(), walked = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const Point a = line[i - 1], b = line[i];
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    float t = 0;
    const float d = SegmentDistance(px, py, a.x, a.y, b.x, b.y, &t);
    // Width follows the length walked, not the point index: after 30 of 40 units, half-widths 4 to
    // 0 give 1.
    const float at = total > 0 ? (walked + t * length) / total : 0.0f;
    // The width comes off before the minimum, since a farther but thicker part may be the nearer
    // edge.
    best = std::min(best, d - Lerp(startHalfWidth, endHalfWidth, at));
    walked += length;
  }
  return best;
}

float PolylineDistance(float px, float py, const std::vector<Point>& line) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 1; i < line.size(); ++i)
    best = std::min(best, SegmentDistance(px, py, line[i - 1].x, line[i - 1].y, line[i].x, line[i].y));
  return best;
}

// Midpoint displacement: each level doubles the segments, so 3 levels give 9 points and take 7
// random draws. The ends stay put, and roughness is a fraction of segment length.
std::vector<Point> JaggedPath(Point a, Point b, float roughness, int levels, Sequence& random) {
  std::vector<Point> path = {a, b};
  for (int level = 0; level < levels; ++level) {
    std::vector<Point> finer;
    for (size_t i = 1; i < path.size(); ++i) {
      const Point p = path[i - 1], q = path[i];
      const float dx = q.x - p.x, dy = q.y - p.y;
      const float shift = random.Range(-roughness, roughness);
      finer.push_back(p);
      finer.push_back({(p.x + q.x) * 0.5f - dy * shift, (p.y + q.y) * 0.5f + dx * shift});
    }
    finer.push_back(path.back());
    path = std::move(finer);
  }
  return path;
}

// A minimum with a rounded joint; k must be above zero. Distances k or more apart give the plain
// minimum, while equal ones drop by k / 4: 2 and 2 with k = 4 give 1.
float SmoothUnion(float a, float b, float k) {
  const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
  return Lerp(b, a, h) - k * h * (1.0f - h);
}

}  // namespace gd::assets
