/*
 * Draws a banded picture with the JSON that describes its scene, reads PNG files back into packed
 * pixels, and measures how far two such pictures differ. A test composes the written JSON before
 * it uses the returned path, then compares pixels through ScreenPixels.
 */
#include "tests/host/BandedScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/renderer/ImageCodec.h"

namespace gd::test {

std::filesystem::path BandedScene(const std::filesystem::path& folder, const std::string& file, bool turned) {
  constexpr UINT kWidth = 64, kHeight = 48;
  std::vector<uint8_t> bgra(size_t{kWidth} * kHeight * 4);
  for (UINT y = 0; y < kHeight; ++y) {
    for (UINT x = 0; x < kWidth; ++x) {
      uint8_t* p = &bgra[(size_t{y} * kWidth + x) * 4];
      // Green alternates in blocks of 8 by 12 pixels: (0, 0) gives 220, (8, 0) gives 30 and (8,
      // 12) gives 220 again.
      const bool a = (x / 8 + y / 12) % 2 == 0;
      // Both ramps fit a byte: x * 4 ends at 252 and 255 - y * 5 at 20.
      p[0] = static_cast<uint8_t>(turned ? x * 4 : 255 - y * 5);
      p[1] = static_cast<uint8_t>(a ? 220 : 30);
      p[2] = static_cast<uint8_t>(turned ? 255 - y * 5 : x * 4);
      p[3] = 255;
    }
  }
  EXPECT_TRUE(WritePng(folder / (file + ".png"), kWidth, kHeight, bgra.data(), kWidth * 4));
  std::ofstream(folder / (file + ".json"))
      << R"({"slides": [{"name": ")" << file
      << R"(", "fadeIn": 1, "show": 1000, "fadeOut": 1, "layer": {"picture": {"file": ")" << file << R"(.png"}}}]})";
  return folder / (file + ".kvr");
}

ScreenPixels PngPixels(const std::filesystem::path& png) {
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  const auto image = DecodeImage(bytes, &error);
  ScreenPixels pixels;
  if (!image) {
    ADD_FAILURE() << png << ": " << error;
    return pixels;
  }
  pixels.width = static_cast<int>(image->width), pixels.height = static_cast<int>(image->height);
  for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
    const uint8_t* p = &image->pixels[i];
    pixels.rgb.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
  }
  return pixels;
}

double MeanDifference(const ScreenPixels& a, const ScreenPixels& b) {
  // Empty pictures count as wholly different too, so a PNG that failed to decode cannot match, and
  // the division below never meets zero.
  if (a.rgb.empty() || a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      sum += std::abs(static_cast<int>((a.rgb[i] >> shift) & 0xFF) - static_cast<int>((b.rgb[i] >> shift) & 0xFF));
    }
  }
  // For one pixel, 0x102030 against 0x102036 gives 6 / 3 = 2.
  return sum / (3.0 * static_cast<double>(a.rgb.size()));
}

}  // namespace gd::test
