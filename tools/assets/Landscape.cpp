// The default background: a mountain lake at sunset. Painted back to front in
// linear light at twice the final size, then averaged down, so every edge is
// smooth:
//   sky       a dusk gradient, the low sun and its glow, soft clouds from
//             stretched value noise, lit from below on the side facing the sun;
//   ridges    layered mountain silhouettes, each paler and mistier with
//             distance, with warm rims where the sun grazes their crests;
//   shore     a line of small conifers along the far shore;
//   lake      the scene above mirrored, broken by ripples, with the sun's
//             glitter path;
//   framing   a dark bank with tall pines in the lower left.
// Everything comes from fixed seeds, so the picture is the same on every run.

#include <array>

#include "tools/assets/Assets.h"

namespace gd::assets {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSupersample = 2;
constexpr float kAspect = float(kWidth) / float(kHeight);

// Picture coordinates: u across and v down, both 0..1.
constexpr float kWaterLine = 0.655f;
constexpr float kSunU = 0.63f, kSunV = 0.535f;
constexpr float kSunRadius = 0.021f;

// Distance in picture heights, so circles stay round.
float Distance(float u0, float v0, float u1, float v1) {
  const float du = (u1 - u0) * kAspect, dv = v1 - v0;
  return std::sqrt(du * du + dv * dv);
}

Color SkyGradient(float v) {
  static const std::array<GradientStop, 7> kStops = {{{0.00f, 0x17204a},
                                              {0.16f, 0x2e3568},
                                              {0.31f, 0x6a5587},
                                              {0.42f, 0xb96f7c},
                                              {0.50f, 0xe79470},
                                              {0.58f, 0xf6bb7f},
                                              {0.68f, 0xfbd99c}}};
  return Gradient(kStops, v);
}

// The sun's disc and the glow around it, added over the sky.
Color SunLight(float u, float v) {
  const float d = Distance(u, v, kSunU, kSunV);
  const Color warm = Srgb(0xffb070), hot = Srgb(0xffe2b0);
  Color light = warm * (0.55f * std::exp(-d * 5.0f)) + hot * (0.9f * std::exp(-d * 24.0f));
  light +=
      Color{1.0f, 0.93f, 0.78f} * (6.0f * SmoothStep(kSunRadius + 0.002f, kSunRadius - 0.002f, d));
  return light;
}

Color Sky(float u, float v) {
  // A little more warmth toward the sun's side of the sky.
  const float side = std::exp(-std::abs(u - kSunU) * 2.2f) * SmoothStep(0.15f, 0.6f, v);
  Color sky = SkyGradient(v - 0.035f * side);
  return sky + SunLight(u, v);
}

float CloudDensity(float u, float v) {
  const float x = u * kAspect * 2.0f, y = v * 8.5f;
  // Cloud banks thin out toward the zenith and below the middle of the sky.
  const float band = SmoothStep(0.02f, 0.16f, v) * (1.0f - SmoothStep(0.36f, 0.5f, v));
  const float n = Fbm(x + 0.6f * Fbm(x * 0.5f, y * 0.5f, 91, 3), y, 17, 6);
  return SmoothStep(0.5f, 0.74f, n - 0.22f * (1.0f - band)) * band;
}

Color Clouds(float u, float v, Color sky) {
  const float density = CloudDensity(u, v);
  if (density <= 0.001f) return sky;
  // Density a step toward the sun: thicker there means this point is shaded.
  const float du = kSunU - u, dv = kSunV - v;
  const float len = std::sqrt(du * du * kAspect * kAspect + dv * dv) + 1e-4f;
  const float step = 0.018f;
  const float toward = CloudDensity(u + du / len * step / kAspect, v + dv / len * step);
  const float lit = Clamp01(0.55f + (density - toward) * 1.6f);
  // Undersides near the horizon catch the sun; higher clouds turn violet.
  const float low = SmoothStep(0.1f, 0.42f, v);
  const Color shade = Mix(Srgb(0x3e3a66), Srgb(0x7c5372), low);
  const Color glow = Mix(Srgb(0xe79a8e), Srgb(0xffc58a), low);
  const float nearSun = std::exp(-Distance(u, v, kSunU, kSunV) * 3.0f);
  Color cloud = Mix(shade, glow, lit * (0.55f + 0.45f * low));
  cloud += Srgb(0xffd3a0) * (nearSun * 0.9f * lit);
  return Mix(sky, cloud, density * 0.9f);
}

// One mountain range: a ridge line across the picture, coloured and hazed by
// how far away it is.
struct Range {
  float base;       // v of the ridge's lowest crests
  float height;     // how far its peaks rise above the base
  float frequency;  // peaks per picture width, roughly
  bool sharp;       // folded noise: crisp alpine crests instead of rolling hills
  uint32_t seed;
  uint32_t colour;
  float haze;     // share of the horizon colour mixed in
  float mist;     // how strongly mist fills its lower slopes
  float texture;  // strength of the gullies on its face
};

constexpr std::array<Range, 4> kRanges = {{
    {0.565f, 0.20f, 2.4f, true, 301, 0x8a7ea6, 0.46f, 0.5f, 0.06f},
    {0.590f, 0.15f, 3.1f, true, 302, 0x5f5685, 0.36f, 0.6f, 0.08f},
    {0.620f, 0.10f, 4.3f, false, 303, 0x3b3961, 0.22f, 0.6f, 0.10f},
    {0.645f, 0.045f, 6.5f, false, 304, 0x202540, 0.10f, 0.45f, 0.12f},
}};

// How high ranges may rise across the picture: tall at both sides, a broad
// saddle where the sun sets, so the sun and its glow stay in view.
float Composition(float u) {
  const float saddle = std::exp(-std::pow((u - kSunU) / 0.16f, 2.0f));
  return 1.0f - 0.72f * saddle + 0.25f * SmoothStep(0.35f, 0.0f, u);
}

float RidgeHeight(const Range& range, float u) {
  float sum = 0, amplitude = 1, total = 0, x = u * range.frequency;
  for (int octave = 0; octave < 6; ++octave) {
    float n = ValueNoise(x, 0.37f * float(octave), range.seed + uint32_t(octave) * 7u);
    if (range.sharp) n = 1.0f - std::abs(2.0f * n - 1.0f), n = n * n;
    sum += n * amplitude;
    total += amplitude;
    amplitude *= 0.48f;
    x *= 2.1f;
  }
  return Clamp01(sum / total);
}

// A row of small trees along a shore: returns how far above the ground the
// tallest tree over u reaches, in picture heights. Most are narrow conifers
// with ragged sides, some rounded broadleaves; a slow noise groups them into
// stands with open stretches between.
float TreeLine(float u, float spacing, float tallest, uint32_t seed) {
  const int k0 = int(std::floor(u / spacing));
  float top = 0;
  for (int k = k0 - 4; k <= k0 + 4; ++k) {
    const float centre = (float(k) + 0.5f + (Hash(k, 2, seed) - 0.5f) * 1.4f) * spacing;
    const float stand = SmoothStep(0.3f, 0.6f, Fbm(centre * 9.0f, 0.5f, seed + 1, 3));
    if (Hash(k, 1, seed) > stand) continue;
    const float h = tallest * (0.35f + 0.65f * Hash(k, 3, seed)) * (0.6f + 0.4f * stand);
    const float d = std::abs(u - centre) * kAspect;  // in picture heights
    if (Hash(k, 4, seed) < 0.25f) {
      // A broadleaf: a rounded crown.
      const float r = h * 0.38f;
      if (d >= r) continue;
      top = std::max(top, h - r + std::sqrt(r * r - d * d));
    } else {
      const float halfWidth = h * 0.2f;
      if (d >= halfWidth) continue;
      const float ragged = 0.15f * (ValueNoise(u * 5000.0f, float(k), seed) - 0.5f);
      top = std::max(top, h * (1.0f - d / halfWidth) * (1.0f + ragged));
    }
  }
  return top;
}

// Everything above the water line, sampled again for the reflection.
class AboveWater {
 public:
  // Paints the rows of a width × pictureHeight picture that lie above the water.
  AboveWater(int width, int pictureHeight)
      : rows_(float(pictureHeight)),
        image_(width, int(std::ceil(kWaterLine * float(pictureHeight)))) {
    const int height = image_.Height();
    std::vector<float> ridge(kRanges.size() * size_t(width));
    for (size_t r = 0; r < kRanges.size(); ++r)
      for (int x = 0; x < width; ++x) {
        const float u = (float(x) + 0.5f) / float(width);
        ridge[r * width + x] =
            kRanges[r].base - kRanges[r].height * RidgeHeight(kRanges[r], u) * Composition(u);
      }

    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / rows_;
        Color c = Clouds(u, v, Sky(u, v));
        const Color horizon = SkyGradient(0.6f) * 0.85f + SunLight(u, 0.6f) * 0.5f;
        for (size_t r = 0; r < kRanges.size(); ++r) {
          const float top = ridge[r * width + x];
          if (v < top) continue;
          c = Mountain(kRanges[r], u, v, v - top, x, ridge.data() + r * width, width, horizon);
        }
        const float ground = kWaterLine - 0.003f - 0.006f * Fbm(u * 5.0f, 0.5f, 78, 3);
        const float shore = ground - TreeLine(u, 0.0032f, 0.02f, 77);
        if (v >= shore) {
          const float rim = std::exp(-(v - shore) / 0.003f) * std::exp(-std::abs(u - kSunU) * 6.0f);
          c = Mix(Srgb(0x14172a), horizon, 0.06f) + Srgb(0xff9a5a) * (0.2f * rim);
        }
        image_.Set(x, y, c);
      }
  }

  // The colour at picture coordinates (u, v), v above the water line.
  Color At(float u, float v) const {
    return image_.Sample(u * float(image_.Width()) - 0.5f, v * rows_ - 0.5f);
  }

 private:
  static Color Mountain(const Range& range, float u, float v, float depth, int x,
                        const float* ridge, int width, Color horizon) {
    // Gullies: streaks running down the face, stronger on nearer ranges.
    const float gully = Fbm(u * kAspect * range.frequency * 6.0f, v * 22.0f, range.seed + 50, 4);
    Color c = Srgb(range.colour) * (1.0f + range.texture * (gully - 0.5f) * 2.0f);
    // Crests catch the low sun: a warm rim just under the ridge line, on the
    // slopes that face the sun and brightest close to it.
    const int x0 = std::max(x - 2, 0), x1 = std::min(x + 2, width - 1);
    const float slope = (ridge[x1] - ridge[x0]) * float(width) / float(x1 - x0);
    const float facing = Clamp01(0.5f + (u < kSunU ? -slope : slope) * 0.8f);
    const float nearSun = std::exp(-std::abs(u - kSunU) * 3.0f);
    const float rim = std::exp(-depth / 0.0025f) * facing * (0.25f + 0.75f * nearSun);
    c += Srgb(0xffa868) * (rim * (0.6f - range.haze * 0.5f));
    // Mist settles in the lower slopes; distance hazes the whole range.
    const float mist = SmoothStep(0.0f, 0.09f + range.height * 0.2f, depth) * range.mist;
    c = Mix(c, horizon, mist);
    return Mix(c, horizon, range.haze);
  }

  float rows_;  // the whole picture's height in pixels
  Image image_;
};

Color Lake(const AboveWater& above, float u, float v) {
  const float depth = v - kWaterLine;  // 0 at the shore, ~0.35 at the bottom
  const float near = depth / (1.0f - kWaterLine);
  // Ripples: bands of sideways displacement, wider and stronger up close.
  const float bands = Fbm(u * kAspect * 3.0f, depth * 160.0f / (0.4f + near), 401, 3) - 0.5f;
  const float sway = Fbm(u * kAspect * 9.0f, depth * 420.0f / (0.4f + near), 402, 2) - 0.5f;
  const float du = bands * (0.003f + 0.03f * near) + sway * 0.004f * near;
  const float dv = sway * 0.02f * near;
  // Three taps spread vertically soften the mirror image as the water moves.
  Color reflection;
  for (float tap : {-1.0f, 0.0f, 1.0f}) {
    const float mirrored = kWaterLine - depth + dv + tap * 0.006f * near;
    reflection += above.At(u + du, std::clamp(mirrored, 0.0f, kWaterLine - 0.0005f)) * (1.0f / 3);
  }
  // Water reflects more at grazing angles (far away) and shows its own deep
  // colour close by.
  const float fresnel = Lerp(0.92f, 0.5f, std::sqrt(near));
  Color c = Mix(Srgb(0x141c2c), reflection * 0.88f, fresnel);
  // Wind lines: long faint streaks of brighter water.
  const float wind = SmoothStep(0.62f, 0.8f, Fbm(u * kAspect * 1.2f, v * 55.0f, 403, 4));
  c += SkyGradient(0.5f) * (0.06f * wind * (1.0f - near));
  // The sun's glitter path: sparkles in a column under the sun that widens
  // toward the viewer.
  const float pathWidth = 0.012f + depth * 0.22f;
  const float path = std::exp(-std::pow((u - kSunU) / pathWidth, 2.0f));
  const float sparkle =
      SmoothStep(0.62f, 0.92f, ValueNoise(u * kAspect * 160.0f, v * 1100.0f, 404));
  c += Srgb(0xffd9a0) * (path * (0.25f + 2.2f * sparkle) * std::exp(-depth * 5.0f));
  // A thin light line where the water meets the far shore.
  c +=
      Srgb(0xffc58a) * (0.25f * std::exp(-depth / 0.0015f) * std::exp(-std::abs(u - kSunU) * 4.0f));
  return c;
}

// The dark bank in the lower left and the pines standing on it, laid over
// whatever is behind them. Returns the coverage (0..1) and its colour.
struct Cover {
  float alpha = 0;
  Color colour;
};

float BankTop(float u) {
  const float grass = 0.012f * std::pow(ValueNoise(u * 2600.0f, 0.5f, 501), 3.0f);
  return 0.83f + 0.26f * SmoothStep(0.08f, 0.6f, u) +
         0.014f * (Fbm(u * 9.0f, 0.5f, 502, 3) - 0.5f) - grass;
}

struct Pine {
  float u;       // trunk position
  float top;     // v of the tip
  float spread;  // widest half-width, in picture heights
  uint32_t seed;
};

constexpr std::array<Pine, 4> kPines = {{
    {0.040f, 0.03f, 0.090f, 601},
    {0.105f, 0.19f, 0.068f, 602},
    {0.150f, 0.42f, 0.042f, 603},
    {0.232f, 0.62f, 0.026f, 604},
}};

// Coverage of one pine at (u, v), with antialiasing over about `pixel`.
float PineCover(const Pine& pine, float u, float v, float pixel) {
  const float base = BankTop(pine.u) + 0.03f;
  if (v < pine.top - pixel || v > base) return 0;
  const float t = (base - v) / (base - pine.top);  // 0 at the foot, 1 at the tip
  const float dx = (u - pine.u) * kAspect;         // in picture heights
  // The trunk, seen below the lowest branches.
  float halfWidth = 0.0035f * (1.2f - t) * (pine.spread / 0.06f);
  if (t > 0.1f) {
    // Tiers of drooping branches, each widest at its lower edge and each a
    // little different in reach.
    const float tiers = 10.0f + 4.0f * Hash(int(pine.seed), 0, 1);
    const float tier = (t - 0.1f) * tiers;
    const int index = int(tier);
    // Within a tier: f runs 0 at its lower edge to 1 at its top. The branch
    // tips at the lower edge bend down, so the widest point sits a little up.
    const float f = tier - float(index);
    const float droop = (1.0f - f) * (0.55f + 0.45f * SmoothStep(0.0f, 0.18f, f));
    const float reach = 0.75f + 0.5f * Hash(index, dx < 0 ? 1 : 2, pine.seed);
    const float envelope = std::pow(1.0f - t, 0.9f);
    // Needle clumps make the edge ragged; the two sides differ.
    const float ragged =
        Fbm(v * 320.0f, std::abs(dx) * 320.0f + (dx < 0 ? 0.0f : 7.0f), pine.seed, 3);
    halfWidth = std::max(halfWidth, pine.spread * envelope * reach * (0.35f + 0.65f * droop) *
                                        (0.7f + 0.6f * ragged));
  }
  return SmoothStep(halfWidth + pixel, halfWidth - pixel, std::abs(dx)) *
         SmoothStep(pine.top - pixel, pine.top + pixel, v);
}

Cover Foreground(float u, float v, float pixel) {
  Cover cover;
  const float bank = BankTop(u);
  float alpha = SmoothStep(bank - pixel, bank + pixel, v);
  // A warm rim on the bank's edge where it faces the low sun.
  const float rim = std::exp(-std::max(v - bank, 0.0f) / 0.004f) * 0.5f;
  Color colour = Srgb(0x15171a) + Srgb(0x8a5a3a) * rim;
  for (const Pine& pine : kPines) {
    const float a = PineCover(pine, u, v, pixel);
    if (a > alpha) {
      alpha = a;
      // Needles on the sun side catch a trace of warm light.
      const float lit = SmoothStep(0.0f, 0.05f, (u - pine.u) * kAspect);
      colour = Srgb(0x0e1116) + Srgb(0x4a3024) * (0.12f * lit);
    }
  }
  cover.alpha = alpha;
  cover.colour = colour;
  return cover;
}

}  // namespace

Image PaintLandscape() {
  const int width = kWidth * kSupersample, height = kHeight * kSupersample;
  const AboveWater above(width, height);
  const float pixel = 1.0f / float(height);

  Image big(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
      Color c = v < kWaterLine ? above.At(u, v) : Lake(above, u, v);
      const Cover fg = Foreground(u, v, pixel);
      c = Mix(c, fg.colour, fg.alpha);
      // A gentle vignette draws the eye to the middle.
      const float du = (u - 0.5f) * kAspect, dv = v - 0.48f;
      c = c * (1.0f - 0.22f * (du * du + dv * dv));
      c = {ToneMap(c.r, 0.72f), ToneMap(c.g, 0.72f), ToneMap(c.b, 0.72f)};
      big.Set(x, y, c);
    }
  return big.Downsample(kSupersample);
}

}  // namespace gd::assets
