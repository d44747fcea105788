/*
 * Computes texels from plain formulas, with no device or shared state, and returns them row by
 * row.
 */
#include "layers/BallTextures.h"

#include <cmath>

namespace gd {
namespace {

// Height of the hemisphere over texel (x, y); 0 outside it.
float HemisphereHeight(int x, int y) {
  // 16384 is 128 squared. The height reaches 0 at the rim, so it meets the flat outside without a
  // jump.
  const int r2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
  return r2 <= 16384 ? std::sqrt(static_cast<float>(16384 - r2)) : 0.0f;
}

// atan stays within a quarter turn, so results lie within about ±25600 and fit 16 bits. Going
// through int16_t keeps a negative slope's bit pattern without spreading its sign into the other
// half of the texel.
uint16_t Slope(float difference) {
  return static_cast<uint16_t>(static_cast<int16_t>(std::atan(difference) * 16297.4658203125f));
}

}  // namespace

std::vector<uint32_t> BallBumpTexels() {
  std::vector<uint32_t> texels(static_cast<size_t>(kBallBumpSide) * kBallBumpSide);
  for (int y = 0; y < kBallBumpSide; ++y) {
    for (int x = 0; x < kBallBumpSide; ++x) {
      // The last column compares each texel with itself: no slope.
      const int xn = x == 255 ? 255 : x + 1;
      // On the last row this is 256, which is harmless: the height is computed, not read from an
      // array, and is 0 there.
      const int yn = x == 255 ? y : y + 1;
      const float z = HemisphereHeight(x, y);
      const uint16_t du = Slope(z - HemisphereHeight(xn, y));
      const uint16_t dv = Slope(z - HemisphereHeight(x, yn));
      texels[static_cast<size_t>(y) * kBallBumpSide + static_cast<size_t>(x)] = du | static_cast<uint32_t>(dv) << 16;
    }
  }
  return texels;
}

std::vector<uint8_t> BallMaskTexels() {
  std::vector<uint8_t> texels(static_cast<size_t>(kBallMaskSide) * kBallMaskSide);
  for (int row = 0; row < kBallMaskSide; ++row) {
    const int y = row - 512;
    for (int column = 0; column < kBallMaskSide; ++column) {
      const int x = column - 512;
      // 258064 is 508 squared, and the circle itself counts as inside: in row 512, column 1020
      // gives 0 and column 1021 gives 0xFF.
      texels[static_cast<size_t>(row) * kBallMaskSide + static_cast<size_t>(column)] = x * x + y * y > 258064 ? 0xFF : 0;
    }
  }
  return texels;
}

std::vector<uint32_t> GradientTexels(uint32_t top, uint32_t bottom) {
  std::vector<uint32_t> texels(static_cast<size_t>(kGradientSide) * kGradientSide);
  auto channel = [](uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu); };
  for (int u = 0; u < kGradientSide; ++u) {
    // Dividing by 255 makes the first row exactly `top` and the last exactly `bottom`. A channel
    // going from 10 to 20 is 15.02 at row 128, truncated to 15.
    const float t = static_cast<float>(u) / 255.0f;
    uint32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
      const float from = channel(top, 8 * i), to = channel(bottom, 8 * i);
      rgb[i] = static_cast<uint32_t>(static_cast<int32_t>(from + (to - from) * t)) & 0xFFu;
    }
    // Red moves from the low byte of the inputs to the high end of the texel.
    const uint32_t texel = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    for (int x = 0; x < kGradientSide; ++x) texels[static_cast<size_t>(u) * kGradientSide + static_cast<size_t>(x)] = texel;
  }
  return texels;
}

}  // namespace gd
