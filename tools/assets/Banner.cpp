// The settings dialog's banner, 375×57: the player's name over a dusk sky.
// Painted at three times the size and averaged down, back to front:
//   sky        deep indigo at the top left warming to a violet and amber glow
//              low on the right, where the sun has just set;
//   stars      a scatter of faint stars, a few of them glinting with four rays;
//   hills      two layers of ridges along the bottom edge on the right, the far
//              one lit at its crest by the glow;
//   title      "Glimmerdeck" in bold letters with a soft lavender halo, and a
//              smaller spaced line beneath it.
// The letters come from the DejaVu fonts, read at build time.

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "tools/assets/Assets.h"

#ifndef GD_FONT_DIR
#error "GD_FONT_DIR (the DejaVu fonts' directory) is set by the build"
#endif

namespace gd::assets {
namespace {

constexpr int kWidth = 375, kHeight = 57;
constexpr int kScale = 3;
constexpr int kW = kWidth * kScale, kH = kHeight * kScale;

// A coverage mask the size of the supersampled banner.
using Mask = std::vector<float>;

class Font {
 public:
  explicit Font(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.empty() || !stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(bytes_.data()), 0))
      throw std::runtime_error("cannot read the font " + file);
  }

  // Adds the coverage of `text` to `mask`, its baseline starting at (x, y),
  // letters `pixels` high and `tracking` pixels apart beyond their advance.
  void Draw(Mask& mask, const char* text, float x, float y, float pixels, float tracking) const {
    const float scale = stbtt_ScaleForPixelHeight(&info_, pixels);
    for (const char* c = text; *c; ++c) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&info_, *c, &advance, &bearing);
      int w = 0, h = 0, ox = 0, oy = 0;
      unsigned char* glyph = stbtt_GetCodepointBitmap(&info_, scale, scale, *c, &w, &h, &ox, &oy);
      const int left = int(std::lround(x)) + ox, top = int(std::lround(y)) + oy;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          const int px = left + i, py = top + j;
          if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
          float& m = mask[size_t(py) * kW + px];
          m = std::min(1.0f, m + float(glyph[j * w + i]) / 255.0f);
        }
      stbtt_FreeBitmap(glyph, nullptr);
      x += float(advance) * scale + tracking;
      if (c[1]) x += float(stbtt_GetCodepointKernAdvance(&info_, c[0], c[1])) * scale;
    }
  }

 private:
  std::vector<char> bytes_;
  stbtt_fontinfo info_{};
};

// A box blur of `radius` pixels, three passes: close to a gaussian.
Mask Blur(Mask mask, int radius) {
  Mask tmp(mask.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += mask[size_t(y) * kW + std::clamp(x + i, 0, kW - 1)];
        tmp[size_t(y) * kW + x] = sum / float(2 * radius + 1);
      }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += tmp[size_t(std::clamp(y + i, 0, kH - 1)) * kW + x];
        mask[size_t(y) * kW + x] = sum / float(2 * radius + 1);
      }
  }
  return mask;
}

Color Sky(float u, float v) {
  static const std::array<GradientStop, 4> kHigh = {
      {{0.0f, 0x0c0b2a}, {0.45f, 0x1c1748}, {0.8f, 0x3a2766}, {1.0f, 0x5a3370}}};
  static const std::array<GradientStop, 4> kLow = {
      {{0.0f, 0x1b1a4a}, {0.45f, 0x3b2c6e}, {0.75f, 0x8a4a78}, {1.0f, 0xe28a5c}}};
  Color c = Mix(Gradient(kHigh, u), Gradient(kLow, u), SmoothStep(0.0f, 1.0f, v));
  // The afterglow: a broad warm bloom low on the right.
  const float dx = (u - 0.86f) * 2.2f, dy = (v - 1.05f) * 1.4f;
  c += Srgb(0xffb070) * (0.35f * std::exp(-(dx * dx + dy * dy) * 3.0f));
  return c;
}

// The height of a ridge above the bottom edge, in banner pixels.
float Ridge(float x, uint32_t seed, float base, float amplitude, float scale) {
  return base + amplitude * Fbm(x / scale, 0.5f, seed, 5);
}

}  // namespace

Image PaintBanner() {
  const Font bold(std::string(GD_FONT_DIR) + "/DejaVuSans-Bold.ttf");
  const Font plain(std::string(GD_FONT_DIR) + "/DejaVuSans.ttf");

  Mask title(size_t(kW) * kH, 0.0f), subtitle(size_t(kW) * kH, 0.0f);
  bold.Draw(title, "Glimmerdeck", 18.0f * kScale, 33.0f * kScale, 29.0f * kScale, 0.4f * kScale);
  plain.Draw(subtitle, "ANIMATED  DESKTOP  WALLPAPER", 20.0f * kScale, 47.0f * kScale, 9.0f * kScale,
             1.1f * kScale);
  const Mask halo = Blur(title, 5 * kScale);
  const Mask subtitleHalo = Blur(subtitle, 4 * kScale);

  Image image(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float bx = (float(x) + 0.5f) / kScale, by = (float(y) + 0.5f) / kScale;
      const float u = bx / kWidth, v = by / kHeight;
      Color c = Sky(u, v);

      // Stars: sparse lattice points, fainter towards the glow and kept
      // clear of the letters.
      const int cell = 9 * kScale;
      const int cx = x / cell, cy = y / cell;
      if (Hash(cx, cy, 31) < 0.55f) {
        const float sx = (float(cx) + Hash(cx, cy, 32)) * float(cell), sy = (float(cy) + Hash(cx, cy, 33)) * float(cell);
        const float d = std::hypot(float(x) - sx, float(y) - sy) / kScale;
        const size_t sp = size_t(std::clamp(int(sy), 0, kH - 1)) * kW + size_t(std::clamp(int(sx), 0, kW - 1));
        const float clear = 1.0f - SmoothStep(0.01f, 0.08f, halo[sp] + subtitleHalo[sp]);
        const float bright = Lerp(0.15f, 0.9f, Hash(cx, cy, 34) * Hash(cx, cy, 35)) *
                             (1.0f - SmoothStep(0.5f, 1.0f, u * v * 1.6f)) * clear;
        c += Srgb(0xdfe4ff) * (bright * std::exp(-d * d * 2.5f));
        // A few glint with four thin rays.
        if (Hash(cx, cy, 36) > 0.93f) {
          const float ax = std::abs(float(x) - sx) / kScale, ay = std::abs(float(y) - sy) / kScale;
          const float rays = std::exp(-ay * ay * 6.0f) * std::exp(-ax * 0.45f) + std::exp(-ax * ax * 6.0f) * std::exp(-ay * 0.45f);
          c += Srgb(0xfff1d6) * (0.6f * rays * clear);
        }
      }

      // Hills along the bottom, on the right half, behind the letters.
      const float fade = SmoothStep(0.3f, 0.6f, u);
      const float far = Ridge(bx, 41, 4.0f, 18.0f, 38.0f) * fade;
      const float nearHill = Ridge(bx, 42, 1.0f, 11.0f, 22.0f) * fade;
      const float up = kHeight - by;
      if (up < far) {
        const float crest = std::exp(-(far - up) * 0.9f);
        c = Mix(Srgb(0x2a1f4f), Srgb(0x9a5a80), 0.55f * crest * SmoothStep(0.5f, 1.0f, u));
      }
      if (up < nearHill) c = Srgb(0x140f2c);

      // The halo and the title, a cool white with a warm lower edge.
      c += Srgb(0xb59cff) * (0.55f * halo[size_t(y) * kW + x]);
      const float t = title[size_t(y) * kW + x];
      const Color ink = Mix(Srgb(0xffffff), Srgb(0xffe2c4), SmoothStep(18.0f, 33.0f, by));
      c = Mix(c, ink, t);
      c = Mix(c, Srgb(0xc9bde8), 0.85f * subtitle[size_t(y) * kW + x]);

      image.Set(x, y, c);
    }
  return image.Downsample(kScale);
}

}  // namespace gd::assets
