// The night background: a lake under the moon, made to sit behind rain and
// lightning. Painted in linear light at twice the final size and averaged
// down, back to front:
//   sky         a deep blue-violet gradient, a soft milky band of faint light
//               with dark dust lanes, a few thousand stars of varied
//               brightness and colour, the moon with its halo;
//   clouds      a veil of thin streaks drifting across the moon, silvered where
//               the moonlight comes through, and a few wisps lower down;
//   land        layered mountains, the far ones with moonlit snow, each with a
//               silver rim where the moon grazes its crest; low hills; a small
//               village with lit windows on the far shore; mist on the water;
//   lake        the scene above mirrored and broken by ripples, with the moon's
//               glitter path and the village lights drawn out into streaks;
//   framing     a broadleaf tree on a bank to the left, spruces on a point to
//               the right and reeds in the water, all in silhouette.
// Everything comes from fixed seeds, so the picture is the same on every run.

#include <algorithm>
#include <array>
#include <vector>

#include "tools/assets/Assets.h"

namespace gd::assets {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSupersample = 2;
constexpr float kAspect = float(kWidth) / float(kHeight);

// Picture coordinates: x across and y down, both measured in picture heights,
// so x runs 0..kAspect and y 0..1 and circles stay round.
constexpr float kWaterLine = 0.655f;
constexpr float kMoonX = 1.0f, kMoonY = 0.185f, kMoonRadius = 0.033f;

float MoonDistance(float x, float y) {
  return std::hypot(x - kMoonX, y - kMoonY);
}

// A short deterministic sequence of numbers in [0, 1).
class Random {
 public:
  explicit Random(uint32_t seed) : seed_(seed) {}
  float Next() { return Hash(int(count_++), 7, seed_); }
  float Range(float lo, float hi) { return Lerp(lo, hi, Next()); }

 private:
  uint32_t seed_;
  uint32_t count_ = 0;
};

// ---------------------------------------------------------------------------
// Sky

Color SkyGradient(float y) {
  static const std::array<GradientStop, 6> kStops = {{{0.00f, 0x06051c},
                                              {0.18f, 0x0d0c32},
                                              {0.38f, 0x1a184c},
                                              {0.52f, 0x2a2862},
                                              {0.61f, 0x3a3976},
                                              {0.67f, 0x474885}}};
  return Gradient(kStops, y);
}

// The moon's light scattered by the air around it, added over the sky.
Color MoonGlow(float x, float y) {
  const float d = MoonDistance(x, y);
  return Srgb(0x5f6eae) * (0.09f * std::exp(-d * 2.2f)) +
         Srgb(0xa4b2e4) * (0.16f * std::exp(-d * 8.0f)) +
         Srgb(0xe2e8ff) * (0.40f * std::exp(-d * 30.0f));
}

// The band of distant stars: a soft glowing strip rising from the horizon
// left of the middle, clumpy, split by dark dust lanes.
float MilkyBandProfile(float x, float y, float* along = nullptr, float* across = nullptr) {
  constexpr float kAx = 0.30f, kAy = 0.70f, kBx = 0.80f, kBy = -0.05f;
  constexpr float kDx = kBx - kAx, kDy = kBy - kAy;
  const float len = std::sqrt(kDx * kDx + kDy * kDy);
  const float tx = kDx / len, ty = kDy / len;
  const float a = (x - kAx) * tx + (y - kAy) * ty;
  const float wobble = 0.035f * (Fbm(a * 2.5f, 0.5f, 701, 3) - 0.5f);
  const float s = ((x - kAx) * ty - (y - kAy) * tx - wobble) / (0.075f + 0.02f * a);
  if (along) *along = a;
  if (across) *across = s;
  return std::exp(-s * s);
}

Color MilkyBand(float x, float y) {
  float along = 0, across = 0;
  const float profile = MilkyBandProfile(x, y, &along, &across);
  if (profile < 0.003f) return {};
  const float clumps = Fbm(x * 13.0f, y * 13.0f, 702, 6);
  const float fine = Fbm(x * 60.0f, y * 60.0f, 704, 3);
  // Dust lanes: long dark filaments running along the band, off its centre.
  const float lane = SmoothStep(0.48f, 0.68f, Fbm(along * 4.5f, across * 2.2f, 703, 4)) *
                     std::exp(-std::pow((across + 0.25f) / 0.7f, 2.0f));
  float b = profile * (0.3f + 1.1f * SmoothStep(0.3f, 0.75f, clumps)) * (0.75f + 0.5f * fine);
  b *= 1.0f - 0.6f * lane;
  // Fainter low down, where the air is thick, and beside the moon.
  b *= 0.35f + 0.65f * SmoothStep(0.66f, 0.42f, y);
  b *= 1.0f - 0.85f * std::exp(-MoonDistance(x, y) * 4.0f);
  const Color tint = Mix(Srgb(0x8a98d4), Srgb(0xc9c6dc), SmoothStep(0.4f, 0.8f, clumps));
  return tint * (0.08f * b);
}

// Thin cloud: a veil of streaks crossing the moon, rising to the right, and a
// few wisps low over the mountains.
float CloudDensity(float x, float y) {
  const float veilCentre = kMoonY + 0.012f - 0.11f * (x - kMoonX);
  const float veil =
      std::exp(-std::pow((y - veilCentre) / 0.075f, 2.0f)) * SmoothStep(0.35f, 0.8f, x);
  const float low = 0.8f * std::exp(-std::pow((y - 0.43f + 0.03f * x) / 0.045f, 2.0f)) *
                    SmoothStep(0.1f, 0.5f, x);
  // A thin streak drawn right across the moon's lower half.
  const float streakY = kMoonY + 0.014f + 0.06f * (x - kMoonX);
  const float streak = std::exp(-std::pow((y - streakY) / 0.011f, 2.0f)) *
                       std::exp(-std::pow((x - kMoonX - 0.04f) / 0.2f, 2.0f));
  const float mask = std::max(veil, low);
  if (mask < 0.01f) return 0;
  const float warp = Fbm(x * 1.4f, y * 5.0f, 801, 3);
  const float n = Fbm(x * 3.2f + 1.3f * warp, y * 20.0f + 0.6f * warp, 802, 6, 0.55f);
  const float fibres = Fbm(x * 8.0f + warp, y * 90.0f, 803, 3);
  return std::max(SmoothStep(0.40f, 0.72f, n - 0.3f * (1.0f - mask)) * mask,
                  streak * SmoothStep(0.25f, 0.6f, fibres));
}

// The cloud colour: dim blue-grey, silvered close to the moon where its light
// comes through the thin edges.
Color CloudLight(float x, float y, float density) {
  const float d = MoonDistance(x, y);
  Color c = Mix(Srgb(0x171a38), Srgb(0x434a80), std::exp(-d * 2.5f));
  const float through = 1.25f - 0.55f * density;
  c += Srgb(0xdde4ff) * ((1.3f * std::exp(-d * 13.0f) + 0.3f * std::exp(-d * 4.5f)) * through);
  return c;
}

// The sky without stars and moon disc, at the final resolution (it is soft,
// so the supersampled pass samples it bilinearly). Alpha holds how much
// starlight the clouds let through.
Image SoftSky(int width, int rows, float scale) {
  Image sky(width, rows);
  for (int py = 0; py < rows; ++py)
    for (int px = 0; px < width; ++px) {
      const float x = (float(px) + 0.5f) * scale, y = (float(py) + 0.5f) * scale;
      Color c = SkyGradient(y) + MoonGlow(x, y) + MilkyBand(x, y);
      const float density = CloudDensity(x, y);
      c = Mix(c, CloudLight(x, y, density), density * 0.82f);
      sky.Set(px, py, c, 1.0f - 0.95f * density);
    }
  return sky;
}

float SampleAlpha(const Image& image, float px, float py) {
  px = std::clamp(px, 0.0f, float(image.Width() - 1));
  py = std::clamp(py, 0.0f, float(image.Height() - 1));
  const int x0 = int(px), y0 = int(py);
  const int x1 = std::min(x0 + 1, image.Width() - 1), y1 = std::min(y0 + 1, image.Height() - 1);
  const float fx = px - float(x0), fy = py - float(y0);
  return Lerp(Lerp(image.AlphaAt(x0, y0), image.AlphaAt(x1, y0), fx),
              Lerp(image.AlphaAt(x0, y1), image.AlphaAt(x1, y1), fx), fy);
}

// Stars, splatted as small gaussians into an additive layer at the painting
// size. Most are faint; a few are bright enough to carry a little glow. The
// band holds many more of them.
Image Stars(int width, int rows, float pixelsPerUnit) {
  Image stars(width, rows);
  auto splat = [&](float x, float y, Color colour, float peak, float sigma) {
    const float cx = x * pixelsPerUnit - 0.5f, cy = y * pixelsPerUnit - 0.5f;
    const int reach = int(std::ceil(sigma * 3.0f));
    const int x0 = std::max(int(cx) - reach, 0), x1 = std::min(int(cx) + reach + 1, width - 1);
    const int y0 = std::max(int(cy) - reach, 0), y1 = std::min(int(cy) + reach + 1, rows - 1);
    const float k = -0.5f / (sigma * sigma);
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px) {
        const float dx = float(px) - cx, dy = float(py) - cy;
        const float w = peak * std::exp((dx * dx + dy * dy) * k);
        stars.Set(px, py, stars.At(px, py) + colour * w);
      }
  };
  const Color blue = Srgb(0xb4c6ff), white = Srgb(0xf4f4ff), warm = Srgb(0xffe0bc);
  for (int i = 0; i < 16000; ++i) {
    const float x = Hash(i, 1, 901) * kAspect, y = Hash(i, 2, 901) * kWaterLine;
    // Past the first stars, keep only those the band's density admits.
    const float band = MilkyBandProfile(x, y);
    if (i >= 2600 && Hash(i, 3, 901) > 0.85f * band) continue;
    float brightness = 0.022f * std::pow(Hash(i, 4, 901) + 0.002f, -0.75f);
    if (i >= 2600) brightness *= 0.6f;  // band stars are mostly faint
    brightness = std::min(brightness, 2.6f);
    // Washed out near the moon and dimmed in the thick air near the horizon.
    brightness *= 1.0f - 0.9f * std::exp(-MoonDistance(x, y) * 5.0f);
    brightness *= 0.3f + 0.7f * SmoothStep(kWaterLine, 0.42f, y);
    const float hue = Hash(i, 5, 901);
    const Color colour =
        hue < 0.45f ? Mix(blue, white, hue / 0.45f) : Mix(white, warm, (hue - 0.45f) / 0.55f);
    const float sigma = 0.75f + 0.45f * std::sqrt(std::min(brightness, 1.0f));
    splat(x, y, colour, brightness, sigma);
    // The brightest get a soft glow around them.
    if (brightness > 0.5f) splat(x, y, colour, 0.04f * brightness, sigma * 4.0f);
  }
  return stars;
}

// The moon's disc: limb-darkened, with faint grey seas.
Color MoonDisc(float x, float y, float pixel) {
  const float d = MoonDistance(x, y);
  if (d > kMoonRadius + 2 * pixel) return {};
  const float inside = SmoothStep(kMoonRadius + pixel, kMoonRadius - pixel, d);
  const float r = std::min(d / kMoonRadius, 1.0f);
  const float limb = 0.78f + 0.22f * std::sqrt(1.0f - r * r);
  const float sx = (x - kMoonX) / kMoonRadius, sy = (y - kMoonY) / kMoonRadius;
  const float seas = SmoothStep(0.4f, 0.6f, Fbm(sx * 1.1f + 3.0f, sy * 1.1f, 951, 4));
  const float grain = Fbm(sx * 6.0f, sy * 6.0f, 952, 3);
  const float shade = limb * (1.0f - 0.32f * seas) * (0.93f + 0.14f * grain);
  return Srgb(0xf3f1e8) * (0.85f * shade * inside);
}

// ---------------------------------------------------------------------------
// Land

struct Range {
  float base;       // y of the ridge's lowest crests
  float height;     // how far its peaks rise above the base
  float frequency;  // peaks per picture width, roughly
  bool sharp;       // folded noise: crisp crests instead of rolling hills
  uint32_t seed;
  uint32_t colour;
  float haze;     // share of the mist colour mixed in
  float mist;     // how strongly mist fills its lower slopes
  float texture;  // strength of the gullies on its face
  float snow;     // moonlit snow on its upper slopes
  float massif;   // extra height of the broad massif behind the village
};

constexpr std::array<Range, 4> kRanges = {{
    {0.565f, 0.26f, 2.1f, true, 311, 0x1f2450, 0.28f, 0.35f, 0.14f, 1.0f, 0.075f},
    {0.602f, 0.15f, 3.0f, true, 312, 0x141940, 0.20f, 0.45f, 0.16f, 0.0f, 0.03f},
    {0.632f, 0.07f, 2.3f, false, 313, 0x0e122e, 0.14f, 0.55f, 0.14f, 0.0f, 0.0f},
    {0.651f, 0.032f, 3.6f, false, 314, 0x090c20, 0.06f, 0.35f, 0.14f, 0.0f, 0.0f},
}};

// Mountains stand tall behind the village and to the right, with a lower
// saddle under the moon so its path on the water meets a clear horizon.
float Composition(float x) {
  return 1.0f - 0.4f * std::exp(-std::pow((x - kMoonX) / 0.16f, 2.0f)) +
         0.2f * std::exp(-std::pow((x - 0.62f) / 0.13f, 2.0f));
}

float RidgeNoise(const Range& range, float x) {
  float sum = 0, amplitude = 1, total = 0, t = x / kAspect * range.frequency;
  for (int octave = 0; octave < 6; ++octave) {
    float n = ValueNoise(t, 0.37f * float(octave), range.seed + uint32_t(octave) * 7u);
    if (range.sharp) n = 1.0f - std::abs(2.0f * n - 1.0f), n = n * n;
    sum += n * amplitude;
    total += amplitude;
    amplitude *= 0.48f;
    t *= 2.1f;
  }
  return Clamp01(sum / total);
}

float RidgeTop(const Range& range, float x) {
  return range.base - range.height * RidgeNoise(range, x) * Composition(x) -
         range.massif * std::exp(-std::pow((x - 0.6f) / 0.11f, 2.0f));
}

Color MistColour(float x) {
  return Srgb(0x2e346c) + MoonGlow(x, 0.6f) * 0.6f;
}

// The village on the far shore: small houses with moonlit roofs and warm
// windows, and a church with a spire.
struct House {
  float x, base;  // centre of the front wall's foot
  float halfWidth, wall, roof;
  float spire;  // height of a tower and spire over the roof; 0 for none
  int windows;  // lit windows across the front, bit per slot (3 slots)
};

constexpr float kVillageLeft = 0.37f, kVillageRight = 0.66f;

std::vector<House> Village() {
  std::vector<House> houses;
  Random rnd(1001);
  for (int i = 0; i < 34; ++i) {
    House h{};
    // Clustered toward the middle of the village's stretch of shore.
    const float t = (rnd.Next() + rnd.Next() + rnd.Next()) / 3.0f;
    h.x = Lerp(kVillageLeft, kVillageRight, t);
    const float hill = RidgeTop(kRanges[3], h.x);
    const float up = std::pow(rnd.Next(), 1.8f) * (1.0f - 1.6f * std::abs(t - 0.5f));
    h.base = Lerp(kWaterLine - 0.0015f, hill + 0.006f, std::max(up, 0.0f));
    h.halfWidth = rnd.Range(0.0034f, 0.0058f);
    h.wall = rnd.Range(0.0042f, 0.0065f);
    h.roof = h.halfWidth * rnd.Range(0.55f, 0.8f);
    int lit = 0;
    for (int w = 0; w < 3; ++w)
      if (rnd.Next() < 0.42f) lit |= 1 << w;
    h.windows = lit;
    houses.push_back(h);
  }
  // The church, a little apart and taller.
  houses.push_back({0.545f, kWaterLine - 0.004f, 0.005f, 0.009f, 0.0038f, 0.022f, 0b010});
  // Farther houses first, so nearer ones (lower on the slope) cover them.
  std::sort(houses.begin(), houses.end(),
            [](const House& a, const House& b) { return a.base < b.base; });
  return houses;
}

// Centres of the lit windows, for the glow they cast.
struct Light {
  float x, y, strength;
};

constexpr float kWindowHalfW = 0.0008f, kWindowHalfH = 0.001f;

std::vector<Light> WindowLights(const std::vector<House>& houses) {
  std::vector<Light> lights;
  for (const House& h : houses)
    for (int w = 0; w < 3; ++w)
      if (h.windows & (1 << w))
        lights.push_back(
            {h.x + (float(w) - 1.0f) * h.halfWidth * 0.55f, h.base - h.wall * 0.5f, 1.0f});
  // A few farms on the hills.
  Random rnd(1002);
  for (int i = 0; i < 7; ++i) {
    const float x = rnd.Range(0.25f, 1.25f);
    if (x > kVillageLeft - 0.02f && x < kVillageRight + 0.02f) continue;
    const float top = RidgeTop(kRanges[2], x);
    lights.push_back({x, Lerp(top + 0.006f, kWaterLine - 0.004f, rnd.Range(0.2f, 0.8f)), 0.7f});
  }
  return lights;
}

// A house at (x, y): 0 outside, 1 wall, 2 roof's shaded side, 3 roof's
// moonlit side, 4 lit window. Hard edges are fine: the picture is
// supersampled and the shapes are tiny.
int HouseAt(const House& h, float x, float y) {
  const float dx = x - h.x;
  const float top = h.base - h.wall;
  if (h.spire > 0) {
    const float tower = 0.0016f;
    const float towerTop = top - h.roof - h.spire * 0.45f;
    if (std::abs(dx) < tower && y >= towerTop && y < top) return 1;
    const float spireHeight = h.spire * 0.55f;
    const float f = (towerTop - y) / spireHeight;
    if (f >= 0 && f < 1 && std::abs(dx) < tower * 1.2f * (1 - f)) return dx > 0 ? 3 : 2;
  }
  if (std::abs(dx) > h.halfWidth * 1.08f || y > h.base) return 0;
  if (y >= top) {
    if (std::abs(dx) > h.halfWidth) return 0;
    for (int w = 0; w < 3; ++w) {
      if (!(h.windows & (1 << w))) continue;
      const float wx = h.x + (float(w) - 1.0f) * h.halfWidth * 0.55f, wy = h.base - h.wall * 0.5f;
      if (std::abs(x - wx) < kWindowHalfW && std::abs(y - wy) < kWindowHalfH) return 4;
    }
    return 1;
  }
  const float roofY = top - h.roof * (1.0f - std::abs(dx) / (h.halfWidth * 1.08f));
  if (y >= roofY) return dx > 0 ? 3 : 2;
  return 0;
}

// A row of small trees along the far shore, thinning out at the village:
// how far above the ground the tallest tree over x reaches.
float ShoreTrees(float x) {
  constexpr float kSpacing = 0.0045f;
  const int k0 = int(std::floor(x / kSpacing));
  float top = 0;
  for (int k = k0 - 3; k <= k0 + 3; ++k) {
    const float centre = (float(k) + 0.5f + (Hash(k, 2, 1101) - 0.5f) * 1.2f) * kSpacing;
    float stand = SmoothStep(0.3f, 0.55f, Fbm(centre * 7.0f, 0.5f, 1102, 3));
    stand *= 1.0f - 0.8f * SmoothStep(kVillageLeft + 0.01f, kVillageLeft + 0.05f, centre) *
                        SmoothStep(kVillageRight - 0.01f, kVillageRight - 0.05f, centre);
    if (Hash(k, 1, 1101) > stand) continue;
    const float h = 0.016f * (0.4f + 0.6f * Hash(k, 3, 1101));
    const float d = std::abs(x - centre);
    if (Hash(k, 4, 1101) < 0.4f) {
      const float r = h * 0.4f;
      if (d < r) top = std::max(top, h - r + std::sqrt(r * r - d * d));
    } else {
      const float halfWidth = h * 0.22f;
      if (d < halfWidth) top = std::max(top, h * (1.0f - d / halfWidth));
    }
  }
  return top;
}

// Everything above the water line at the painting size, sampled again for
// the reflection.
class AboveWater {
 public:
  AboveWater(int width, int pictureHeight)
      : scale_(float(pictureHeight)),
        image_(width, int(std::ceil(kWaterLine * float(pictureHeight)))) {
    const int rows = image_.Height();
    const float pixel = 1.0f / scale_;
    const int softRows = rows / kSupersample + 2;
    const Image soft = SoftSky(width / kSupersample, softRows, pixel * float(kSupersample));
    const Image stars = Stars(width, rows, scale_);

    std::vector<float> ridge(kRanges.size() * size_t(width));
    for (size_t r = 0; r < kRanges.size(); ++r)
      for (int px = 0; px < width; ++px)
        ridge[r * width + px] = RidgeTop(kRanges[r], (float(px) + 0.5f) * pixel);
    const std::vector<House> houses = Village();
    const std::vector<Light> lights = WindowLights(houses);
    Image starless(width, rows);

    for (int py = 0; py < rows; ++py)
      for (int px = 0; px < width; ++px) {
        const float x = (float(px) + 0.5f) * pixel, y = (float(py) + 0.5f) * pixel;
        const float sx = (float(px) + 0.5f) / float(kSupersample) - 0.5f;
        const float sy = (float(py) + 0.5f) / float(kSupersample) - 0.5f;
        Color c = soft.Sample(sx, sy);
        const float clear = SampleAlpha(soft, sx, sy);
        const Color starLight = stars.At(px, py) * clear;
        c += starLight;
        bool open = true;  // sky, not land
        c += MoonDisc(x, y, pixel) * (1.0f - (1.0f - clear) * 0.75f);

        const Color mist = MistColour(x);
        for (size_t r = kRanges.size(); r-- > 0;) {
          const float* row = ridge.data() + r * width;
          if (y < row[px]) continue;
          c = Mountain(kRanges[r], x, y, y - row[px], px, row, width, scale_, mist);
          open = false;
          break;
        }
        if (x > kVillageLeft - 0.02f && x < kVillageRight + 0.02f && y > 0.6f)
          for (const House& h : houses) {
            const int part = HouseAt(h, x, y);
            if (part == 1) c = Mix(Srgb(0x121528), mist, 0.1f);
            if (part == 2) c = Mix(Srgb(0x191d36), mist, 0.12f);
            if (part == 3) c = Mix(Srgb(0x4a5284), mist, 0.12f);
            if (part == 4) c = Srgb(0xffbe6a) * 1.5f;
          }
        // The far shore: a dark line of trees along the water.
        const float ground = kWaterLine - 0.0012f - 0.002f * Fbm(x * 6.0f, 0.5f, 1103, 3);
        if (y >= ground - ShoreTrees(x)) c = Mix(Srgb(0x070918), mist, 0.08f), open = false;
        // Warm glow around the lit windows.
        if (y > 0.58f)
          for (const Light& light : lights) {
            const float d = std::hypot(x - light.x, y - light.y);
            if (d < 0.03f)
              c += Srgb(0xffa650) * (light.strength * (0.05f * std::exp(-d / 0.0025f) +
                                                       0.012f * std::exp(-d / 0.009f)));
            if (light.strength < 1.0f && d < 0.0012f) c = Srgb(0xffc070) * 1.2f;
          }
        // Low mist lying over the water line, lit by the moon.
        const float wisps = Fbm(x * 3.0f, y * 40.0f, 1104, 3);
        const float low = std::exp(-(kWaterLine - y) / 0.012f) * (0.25f + 0.5f * wisps);
        c = Mix(c, mist * 1.1f, low * 0.45f);
        image_.Set(px, py, c);
        // Rippled water hardly shows single stars: the softened copy for the
        // reflection keeps little of them.
        starless.Set(px, py, open ? c - starLight * 0.8f : c);
      }
    Blur(starless);
  }

  // The colour at picture coordinates (x, y), y above the water line, as
  // painted and softened vertically, as moving water shows it.
  Color At(float x, float y) const { return image_.Sample(x * scale_ - 0.5f, y * scale_ - 0.5f); }
  Color Soft(float x, float y) const { return soft_.Sample(x * scale_ - 0.5f, y * scale_ - 0.5f); }

 private:
  // A vertical gaussian blur of the painted image.
  void Blur(const Image& source) {
    constexpr int kReach = 18;
    constexpr float kSigma = 6.0f;
    std::array<float, 2 * kReach + 1> weights{};
    float total = 0;
    for (int i = -kReach; i <= kReach; ++i)
      total += weights[size_t(i + kReach)] = std::exp(-0.5f * float(i * i) / (kSigma * kSigma));
    for (float& w : weights) w /= total;
    const int rows = image_.Height();
    for (int py = 0; py < rows; ++py)
      for (int px = 0; px < image_.Width(); ++px) {
        Color sum;
        for (int i = -kReach; i <= kReach; ++i)
          sum += source.At(px, std::clamp(py + i, 0, rows - 1)) * weights[size_t(i + kReach)];
        soft_.Set(px, py, sum);
      }
  }

  static Color Mountain(const Range& range, float x, float y, float depth, int px,
                        const float* ridge, int width, float scale, Color mist) {
    // The slope of the ridge line says whether this face looks toward the
    // moon: right under the crest its own slope, lower down that of a wider
    // stretch of ridge, as faces broaden toward their foot.
    const int reach = 3 + int(depth * scale * 0.9f);
    const int x0 = std::max(px - reach, 0), x1 = std::min(px + reach, width - 1);
    const float slope = (ridge[x1] - ridge[x0]) / (float(x1 - x0) / scale);
    const float facing = Clamp01(0.5f + (x < kMoonX ? slope : -slope) * 1.2f);
    // Spurs and gullies running down the face, from ridged noise; its
    // sideways change says which side of each spur the moon lights.
    const float fx = x / kAspect * range.frequency * 7.0f, fy = y * 9.0f;
    auto ridged = [&](float at) {
      return 1.0f - std::abs(2.0f * Fbm(at, fy, range.seed + 50, 4) - 1.0f);
    };
    const float relief = ridged(fx);
    const float across = (ridged(fx + 0.08f) - ridged(fx - 0.08f)) * (x < kMoonX ? 1.0f : -1.0f);
    const float lit = Clamp01(0.5f + across * 2.5f);
    const float texture = range.texture * 5.0f;
    const float shade = Lerp(facing, lit, 0.45f * std::min(texture, 1.0f));
    Color c = Srgb(range.colour) * (0.55f + 0.9f * shade) * (0.9f + 0.2f * relief);
    const Color silver = Srgb(0xa6b6ee);
    if (range.snow > 0) {
      // Snow above a ragged line, reaching further down along the spurs.
      const float line = 0.475f + 0.02f * (Fbm(x * 9.0f, 0.5f, 321, 3) - 0.5f);
      const float snow = SmoothStep(-0.004f, 0.01f, line - y + 0.04f * (relief - 0.5f));
      const Color snowColour = Srgb(0x7a88c8) * (0.2f + 1.0f * shade);
      c = Mix(c, snowColour, snow * range.snow);
    }
    // A bright rim right on the crest where it faces the moon.
    const float nearMoon = std::exp(-std::abs(x - kMoonX) * 1.5f);
    const float rim = std::exp(-depth / 0.0016f) * facing * facing * (0.25f + 0.75f * nearMoon);
    c += silver * (rim * (0.5f - range.haze * 0.6f));
    const float settle = SmoothStep(0.0f, 0.08f + range.height * 0.3f, depth) * range.mist;
    c = Mix(c, mist, settle);
    return Mix(c, mist, range.haze);
  }

  float scale_;  // pixels per picture height
  Image image_, soft_ = image_;
};

// ---------------------------------------------------------------------------
// Lake

Color Lake(const AboveWater& above, float x, float y) {
  const float depth = y - kWaterLine;  // 0 at the far shore, ~0.35 at the bottom
  const float near = depth / (1.0f - kWaterLine);
  // Ripples run in rows on the water, closer together with distance.
  const float rows = 15.0f / (depth + 0.012f);
  const float bands = Fbm(x * 3.0f, rows * 0.12f, 401, 3) - 0.5f;
  const float sway = Fbm(x * 12.0f / (0.2f + near), rows * 0.6f, 402, 2) - 0.5f;
  const float dx = bands * (0.002f + 0.02f * near) + sway * 0.004f * near;
  const float dy = sway * 0.012f * near;
  // Close by the moving water softens the mirror image and draws points of
  // light out into streaks.
  const float mirrored = std::clamp(kWaterLine - depth + dy, 0.0f, kWaterLine - 0.0008f);
  const Color reflection = Mix(above.At(x + dx, mirrored), above.Soft(x + dx, mirrored),
                               0.35f + 0.65f * SmoothStep(0.0f, 0.3f, near));
  const float fresnel = Lerp(0.9f, 0.55f, std::sqrt(near));
  Color c = Mix(Srgb(0x05070f), reflection * 0.85f, fresnel);
  // Long faint lines where a breath of wind roughens the surface.
  const float wind = SmoothStep(0.6f, 0.8f, Fbm(x * 1.1f, y * 60.0f, 403, 4));
  c += Srgb(0x2e3666) * (0.1f * wind * (1.0f - 0.6f * near));
  // The moon's path: a soft sheen with glints on the ripples facing it, in a
  // column under the moon that widens toward the viewer.
  const float width = 0.01f + depth * 0.32f;
  const float off = (x - kMoonX) / width;
  const float path = std::exp(-off * off);
  const float core = std::exp(-off * off * 4.0f);
  const float across = x / (depth + 0.01f);
  const float glints =
      ValueNoise(across * 6.0f, rows, 404) * ValueNoise(across * 17.0f, rows * 1.6f + 0.5f, 405);
  const float sparkle = SmoothStep(0.3f, 0.65f, glints) * (0.6f + 0.8f * (bands + 0.5f));
  const Color silver = Srgb(0xdfe6ff);
  c += silver * (path * (0.05f + 0.06f * (1.0f - near)) +
                 core * sparkle * 1.5f * (1.1f - near * 0.6f) + path * sparkle * 0.25f);
  // A thin line of light where the water meets the far shore under the moon.
  c += silver * (0.35f * std::exp(-depth / 0.0015f) * std::exp(-std::abs(x - kMoonX) * 5.0f));
  return c;
}

// ---------------------------------------------------------------------------
// Foreground silhouettes

// Coverage of the foreground shapes at the painting size: solid pieces
// (trunks, branches, reeds, grass) and a foliage field that a noise threshold
// later turns into leaves and needles.
class Silhouettes {
 public:
  Silhouettes(int width, int height)
      : width_(width),
        height_(height),
        scale_(float(height)),
        solid_(size_t(width) * height),
        foliage_(solid_),
        needles_(solid_) {}

  // A tapered stroke from a (radius ra) to b (radius rb).
  void Capsule(float ax, float ay, float bx, float by, float ra, float rb) {
    const float r = std::max(ra, rb);
    const int x0 = std::max(int((std::min(ax, bx) - r) * scale_) - 1, 0);
    const int x1 = std::min(int((std::max(ax, bx) + r) * scale_) + 1, width_ - 1);
    const int y0 = std::max(int((std::min(ay, by) - r) * scale_) - 1, 0);
    const int y1 = std::min(int((std::max(ay, by) + r) * scale_) + 1, height_ - 1);
    const float ex = bx - ax, ey = by - ay;
    const float len2 = std::max(ex * ex + ey * ey, 1e-12f);
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px) {
        const float x = (float(px) + 0.5f) / scale_, y = (float(py) + 0.5f) / scale_;
        const float t = Clamp01(((x - ax) * ex + (y - ay) * ey) / len2);
        const float d = std::hypot(x - ax - ex * t, y - ay - ey * t);
        // Thin strokes stay visible as faint lines instead of breaking up.
        const float radius = Lerp(ra, rb, t);
        const float cover = Clamp01((radius - d) * scale_ + 0.5f);
        float& s = solid_[size_t(py) * width_ + px];
        s = std::max(s, cover);
      }
  }

  // A clump of leaves: raises the foliage field toward 1 at its centre.
  void Clump(float cx, float cy, float r) { Raise(foliage_, cx, cy, cx, cy, r); }
  // A spray of needles along a branch from a to b, the same for conifers.
  void Needles(float ax, float ay, float bx, float by, float r) {
    Raise(needles_, ax, ay, bx, by, r);
  }

  // Turns the foliage fields into ragged coverage (broad leaf clusters, fine
  // needles) and merges it into the solid.
  void Leaves() {
    for (int py = boxY0_; py <= boxY1_; ++py)
      for (int px = boxX0_; px <= boxX1_; ++px) {
        const size_t at = size_t(py) * width_ + px;
        const float f = foliage_[at], n = needles_[at];
        if (f <= 0 && n <= 0) continue;
        const float x = (float(px) + 0.5f) / scale_, y = (float(py) + 0.5f) / scale_;
        float cover = 0;
        if (f > 0) {
          const float leaves = Fbm(x * 140.0f, y * 140.0f, 1201, 3);
          cover = SmoothStep(0.47f, 0.53f, f * 0.9f + (leaves - 0.5f) * 1.1f + 0.12f);
        }
        if (n > 0) {
          const float fuzz = Fbm(x * 420.0f, y * 260.0f, 1202, 2);
          cover = std::max(cover, SmoothStep(0.45f, 0.55f, n + (fuzz - 0.5f) * 1.2f + 0.15f));
        }
        solid_[at] = std::max(solid_[at], cover);
      }
  }

  float At(int px, int py) const { return solid_[size_t(py) * width_ + px]; }

 private:
  // Raises `field` toward 1 along the segment a-b, falling to 0 at r from it.
  void Raise(std::vector<float>& field, float ax, float ay, float bx, float by, float r) {
    const int x0 = std::max(int((std::min(ax, bx) - r) * scale_), 0);
    const int x1 = std::min(int((std::max(ax, bx) + r) * scale_) + 1, width_ - 1);
    const int y0 = std::max(int((std::min(ay, by) - r) * scale_), 0);
    const int y1 = std::min(int((std::max(ay, by) + r) * scale_) + 1, height_ - 1);
    const float ex = bx - ax, ey = by - ay;
    const float len2 = std::max(ex * ex + ey * ey, 1e-12f);
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px) {
        const float x = (float(px) + 0.5f) / scale_, y = (float(py) + 0.5f) / scale_;
        const float t = Clamp01(((x - ax) * ex + (y - ay) * ey) / len2);
        const float f = 1.0f - std::hypot(x - ax - ex * t, y - ay - ey * t) / r;
        float& v = field[size_t(py) * width_ + px];
        v = std::max(v, f);
      }
    boxX0_ = std::min(boxX0_, x0), boxX1_ = std::max(boxX1_, x1);
    boxY0_ = std::min(boxY0_, y0), boxY1_ = std::max(boxY1_, y1);
  }

  int width_, height_;
  float scale_;
  std::vector<float> solid_, foliage_, needles_;
  int boxX0_ = 1 << 30, boxX1_ = -1, boxY0_ = 1 << 30, boxY1_ = -1;
};

// A broadleaf tree, one branch at a time: each bends a little along its
// length and forks into two or three thinner ones; the outermost carry
// clumps of leaves.
void Branch(Silhouettes& shapes, Random& rnd, float x, float y, float angle, float length,
            float radius, int depth) {
  constexpr int kPieces = 3;
  for (int piece = 0; piece < kPieces; ++piece) {
    angle += rnd.Range(-0.14f, 0.14f);
    const float step = length / float(kPieces);
    const float nx = x + std::sin(angle) * step, ny = y - std::cos(angle) * step;
    const float r0 = radius * (1.0f - 0.25f * float(piece) / kPieces);
    const float r1 = radius * (1.0f - 0.25f * float(piece + 1) / kPieces);
    shapes.Capsule(x, y, nx, ny, r0, r1);
    x = nx, y = ny;
    if (depth <= 2 && piece > 0) shapes.Clump(x, y, rnd.Range(0.018f, 0.03f));
  }
  if (depth == 0) {
    shapes.Clump(x, y, rnd.Range(0.025f, 0.04f));
    return;
  }
  const int children = rnd.Next() < 0.3f ? 3 : 2;
  const float spread = rnd.Range(0.45f, 0.75f);
  for (int i = 0; i < children; ++i) {
    float child =
        angle + (float(i) - float(children - 1) * 0.5f) * spread + rnd.Range(-0.15f, 0.15f);
    // Limbs spread wide but none hangs below the horizontal.
    child = std::clamp(child, -1.45f, 1.45f);
    Branch(shapes, rnd, x, y, child, length * rnd.Range(0.66f, 0.78f), radius * 0.66f, depth - 1);
  }
}

// A spruce: a straight trunk with tiers of drooping branches whose tips
// turn up, each fuzzed with needles.
void Spruce(Silhouettes& shapes, Random& rnd, float x, float base, float top, float spread) {
  const float height = base - top;
  shapes.Capsule(x, base, x, top, 0.006f * height / 0.4f, 0.0008f);
  const int tiers = int(height / 0.0075f);
  for (int i = 0; i < tiers; ++i) {
    const float t = 0.07f + 0.93f * float(i) / float(tiers);
    const float y = base - height * t;
    for (float side : {-1.0f, 1.0f}) {
      const float reach = (spread * std::pow(1.0f - t, 0.9f) + 0.003f) * rnd.Range(0.65f, 1.15f);
      const float mx = x + side * reach * 0.6f, my = y + reach * 0.32f;
      const float tx = x + side * reach, ty = y + reach * 0.22f;
      shapes.Capsule(x, y, mx, my, 0.0016f, 0.0011f);
      shapes.Capsule(mx, my, tx, ty, 0.0011f, 0.0005f);
      // Needles hang thick under each branch and thin out toward its tip.
      const float thick = std::max(0.0045f, reach * 0.2f);
      shapes.Needles(x, y + thick * 0.3f, mx, my + thick * 0.4f, thick);
      shapes.Needles(mx, my + thick * 0.3f, tx, ty, thick * 0.7f);
    }
  }
  shapes.Needles(x, top + 0.002f, x, top + 0.03f, 0.004f);
}

// A reed or cattail rising from the water, bending with a light breeze.
void Reed(Silhouettes& shapes, Random& rnd, float x, float base, float height, bool cattail) {
  const float lean = rnd.Range(-0.12f, 0.22f) * (cattail ? 0.4f : 1.0f);
  constexpr int kPieces = 8;
  float px = x, py = base;
  for (int i = 1; i <= kPieces; ++i) {
    const float t = float(i) / kPieces;
    const float nx = x + lean * height * t * t, ny = base - height * t;
    shapes.Capsule(px, py, nx, ny, Lerp(0.0018f, 0.0004f, t - 1.0f / kPieces),
                   Lerp(0.0018f, 0.0004f, t));
    px = nx, py = ny;
  }
  if (cattail) {
    const float hx = x + lean * height * 0.72f, hy = base - height * 0.85f;
    shapes.Capsule(hx + lean * 0.003f, hy - 0.012f, hx, hy + 0.012f, 0.0032f, 0.0036f);
  }
}

float LeftBankTop(float x) {
  return 0.835f + 0.25f * SmoothStep(0.1f, 0.75f, x) +
         0.012f * (Fbm(x * 8.0f, 0.5f, 1301, 3) - 0.5f);
}

float RightBankTop(float x) {
  return 1.04f - 0.15f * SmoothStep(1.0f, 1.3f, x) +
         0.008f * (Fbm(x * 10.0f, 0.5f, 1302, 3) - 0.5f);
}

Silhouettes Foreground(int width, int height) {
  Silhouettes shapes(width, height);
  Random rnd(1401);
  // The broadleaf tree on the left bank, leaning a little into the picture.
  Branch(shapes, rnd, 0.13f, LeftBankTop(0.13f) + 0.02f, 0.08f, 0.24f, 0.018f, 7);
  // Spruces on the point to the right.
  Spruce(shapes, rnd, 1.255f, RightBankTop(1.255f) + 0.01f, 0.43f, 0.06f);
  Spruce(shapes, rnd, 1.315f, RightBankTop(1.315f) + 0.01f, 0.5f, 0.05f);
  Spruce(shapes, rnd, 1.19f, RightBankTop(1.19f) + 0.01f, 0.70f, 0.035f);
  // Grass along the left bank's edge.
  for (int i = 0; i < 700; ++i) {
    const float x = rnd.Range(0.0f, 0.85f);
    const float y = LeftBankTop(x) + 0.003f;
    if (y > 1.02f) continue;
    const float h = rnd.Range(0.006f, 0.022f), bend = rnd.Range(-0.5f, 0.5f);
    shapes.Capsule(x, y, x + bend * h, y - h, 0.0011f, 0.0002f);
  }
  // Reeds in the shallows, standing against the moon's path.
  for (int i = 0; i < 46; ++i) {
    const float x = 0.86f + 0.26f * std::pow(rnd.Next(), 0.8f);
    Reed(shapes, rnd, x, rnd.Range(0.99f, 1.03f), rnd.Range(0.06f, 0.17f), rnd.Next() < 0.08f);
  }
  shapes.Leaves();
  return shapes;
}

}  // namespace

Image PaintNight() {
  const int width = kWidth * kSupersample, height = kHeight * kSupersample;
  const float pixel = 1.0f / float(height);
  const AboveWater above(width, height);
  const Silhouettes shapes = Foreground(width, height);
  std::vector<float> leftBank(static_cast<size_t>(width)), rightBank(static_cast<size_t>(width));
  for (int px = 0; px < width; ++px) {
    const float x = (float(px) + 0.5f) * pixel;
    leftBank[size_t(px)] = LeftBankTop(x);
    rightBank[size_t(px)] = RightBankTop(x);
  }

  Image big(width, height);
  const Color dark = Srgb(0x04050b);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const float x = (float(px) + 0.5f) * pixel, y = (float(py) + 0.5f) * pixel;
      Color c = y < kWaterLine ? above.At(x, y) : Lake(above, x, y);
      const float bank =
          std::max(SmoothStep(leftBank[size_t(px)] - pixel, leftBank[size_t(px)] + pixel, y),
                   SmoothStep(rightBank[size_t(px)] - pixel, rightBank[size_t(px)] + pixel, y));
      c = Mix(c, dark, std::max(bank, shapes.At(px, py)));
      // A gentle vignette draws the eye to the middle.
      const float du = x - kAspect * 0.5f, dv = y - 0.5f;
      c = c * (1.0f - 0.3f * (du * du + dv * dv));
      c = {ToneMap(c.r, 0.75f), ToneMap(c.g, 0.75f), ToneMap(c.b, 0.75f)};
      big.Set(px, py, c);
    }
  return big.Downsample(kSupersample);
}

}  // namespace gd::assets
