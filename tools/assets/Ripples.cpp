// The lake's ripple map: a signed two-component (du, dv) texture, the slopes
// of a water surface made of a few dozen small waves travelling in different
// directions, 256 × 256, written as a DDS file of V8U8 texels. Every wave
// fits a whole number of times across the map, so the map tiles without a
// seam.

#include <cmath>
#include <cstring>

#include "tools/assets/Assets.h"
#include "tools/assets/SpriteCanvas.h"

namespace gd::assets {
namespace {

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> PaintRipplesDds() {
  constexpr int kSide = 256;
  constexpr float kTwoPi = 6.28318531f;
  struct Wave {
    float fx, fy, amplitude, phase;
  };
  std::vector<Wave> waves;
  Sequence random(0x91BB1E5u);
  for (int i = 0; i < 28; ++i) {
    // Mostly across the lake (the map is stretched sideways over it), short and shallow.
    const float fx = std::round(random.Range(-6, 6));
    const float fy = std::round(random.Range(4, 22)) * (random.Next() < 0.5f ? -1.0f : 1.0f);
    const float length = std::hypot(fx, fy);
    waves.push_back({fx, fy, 1.0f / (length + 2.0f), random.Range(0, kTwoPi)});
  }
  std::vector<float> du(kSide * kSide), dv(kSide * kSide);
  float largest = 1e-6f;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      float sx = 0, sy = 0;
      for (const Wave& w : waves) {
        const float at = w.fx * static_cast<float>(x) + w.fy * static_cast<float>(y);
        const float slope = w.amplitude * std::cos(kTwoPi * at / kSide + w.phase);
        sx += slope * w.fx, sy += slope * w.fy;
      }
      du[static_cast<size_t>(y * kSide + x)] = sx, dv[static_cast<size_t>(y * kSide + x)] = sy;
      largest = std::max({largest, std::fabs(sx), std::fabs(sy)});
    }
  }
  std::vector<uint8_t> out(128 + static_cast<size_t>(kSide) * kSide * 2, 0);
  std::memcpy(out.data(), "DDS ", 4);
  PutU32(out, 4, 124);                     // header size
  PutU32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);  // caps, height, width, pixel format, pitch
  PutU32(out, 12, kSide);
  PutU32(out, 16, kSide);
  PutU32(out, 20, kSide * 2);              // pitch
  PutU32(out, 76, 32);                     // pixel format size
  PutU32(out, 80, 0x80000);                // bump du/dv
  PutU32(out, 88, 16);
  PutU32(out, 92, 0x00FF);
  PutU32(out, 96, 0xFF00);
  PutU32(out, 108, 0x1000);                // a texture
  for (size_t i = 0; i < du.size(); ++i) {
    out[128 + 2 * i] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(du[i] / largest * 127)));
    out[128 + 2 * i + 1] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(dv[i] / largest * 127)));
  }
  return out;
}

}  // namespace gd::assets
