// Resizing: flat pictures stay flat, enlarging interpolates between pixel
// centres, shrinking averages the covered area, and transparent pixels do not
// darken their neighbours.

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

#include "platform/renderer/ImageResample.h"

namespace gd {
namespace {

using Bytes = std::vector<uint8_t>;

// Nothing here checks that pixels matches the size and format, so callers must supply rows back to
// back with no padding: four bytes per pixel in B, G, R, A order for the 32-bit formats, one for
// D3DFMT_L8 and D3DFMT_A8.
DecodedImage MakeImage(UINT width, UINT height, D3DFORMAT format, Bytes pixels) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.format = format;
  image.pixels = std::move(pixels);
  return image;
}

DecodedImage Flat(UINT width, UINT height, D3DFORMAT format, std::array<uint8_t, 4> bgra) {
  // Widening to size_t first keeps the product from wrapping in 32-bit arithmetic.
  Bytes pixels(size_t{width} * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = bgra[i % 4];
  return MakeImage(width, height, format, std::move(pixels));
}

struct SizeCase {
  UINT fromW, fromH, toW, toH;
};

class FlatPicture : public testing::TestWithParam<SizeCase> {};

TEST_P(FlatPicture, StaysFlatAtAnySize) {
  const auto& c = GetParam();
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    // Half-transparent alpha also exercises weighting by alpha and dividing it out again. Rounding
    // to bytes in between would show: 37 * 128 / 255 rounds to 19, which comes back as 38.
    const std::array<uint8_t, 4> colour = {37, 201, 90,
                                           format == D3DFMT_A8R8G8B8 ? uint8_t{128} : uint8_t{255}};
    const DecodedImage out = ResampleImage(Flat(c.fromW, c.fromH, format, colour), c.toW, c.toH);
    ASSERT_EQ(out.width, c.toW);
    ASSERT_EQ(out.height, c.toH);
    ASSERT_EQ(out.format, format);
    // The size must be settled before the loop, which indexes by the returned buffer's own length
    // and would pass on an empty one.
    ASSERT_EQ(out.pixels.size(), size_t{c.toW} * c.toH * 4);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
      ASSERT_EQ(out.pixels[i], colour[i % 4]) << "byte " << i << " format " << format;
    }
  }
}

// Covers an unchanged size, growth and shrinkage on both axes, one axis shrinking while the other
// grows (7x3 to 2x9), a source without neighbours, and a collapse to one pixel.
INSTANTIATE_TEST_SUITE_P(Sizes, FlatPicture,
                         testing::Values(SizeCase{4, 4, 4, 4}, SizeCase{3, 5, 8, 16},
                                         SizeCase{16, 8, 3, 5}, SizeCase{7, 3, 2, 9},
                                         SizeCase{1, 1, 6, 6}, SizeCase{9, 9, 1, 1}));

TEST(Resample, EnlargingTwoPixelsGivesARamp) {
  const auto src = MakeImage(2, 1, D3DFMT_X8R8G8B8, {0, 0, 0, 255, 255, 255, 255, 255});
  const DecodedImage out = ResampleImage(src, 4, 1);
  ASSERT_EQ(out.pixels.size(), 16u);
  // Ends keep the end colours; inner pixels lie a quarter of the way in.
  EXPECT_EQ(out.pixels[0], 0);
  EXPECT_EQ(out.pixels[12], 255);
  // Output centre x maps to (x + 0.5) * 2 / 4 - 0.5, giving -0.25, 0.25, 0.75 and 1.25. The outer
  // two clamp to the end pixels; the inner two give 63.75 and 191.25, so either rounding direction
  // is accepted.
  EXPECT_NEAR(out.pixels[4], 64, 1);
  EXPECT_NEAR(out.pixels[8], 191, 1);
  for (size_t x = 1; x < 4; ++x) EXPECT_LT(out.pixels[(x - 1) * 4], out.pixels[x * 4]) << x;
  for (size_t x = 0; x < 4; ++x) {
    EXPECT_EQ(out.pixels[x * 4], out.pixels[x * 4 + 1]);
    EXPECT_EQ(out.pixels[x * 4], out.pixels[x * 4 + 2]);
    EXPECT_EQ(out.pixels[x * 4 + 3], 255);
  }
}

TEST(Resample, HalvingAveragesEachTwoByTwoSquare) {
  // Each 2x2 square has four different grey levels; its average is the
  // expected output pixel.
  const Bytes grey = {10,  20,  100, 104,  //
                      30,  40,  108, 112,  //
                      200, 0,   7,   7,    //
                      0,   200, 7,   11};
  const DecodedImage out = ResampleImage(MakeImage(4, 4, D3DFMT_L8, grey), 2, 2);
  // All four averages are whole numbers, for example (200 + 0 + 0 + 200) / 4 = 100, so the exact
  // match does not depend on rounding.
  EXPECT_EQ(out.pixels, (Bytes{25, 106, 100, 8}));
}

TEST(Resample, ShrinkingWeighsPartlyCoveredPixels) {
  // Three pixels into two: each output covers one and a half source pixels.
  const DecodedImage out = ResampleImage(MakeImage(3, 1, D3DFMT_L8, {0, 90, 240}), 2, 1);
  // The middle pixel is split evenly between both outputs, hence the 2:1 weights. Equal weights
  // would give 45 and 165.
  EXPECT_EQ(out.pixels, (Bytes{30, 190}));  // (2*0 + 90)/3, (90 + 2*240)/3
}

TEST(Resample, ShrinkingKeepsTheAverageBrightness) {
  Bytes grey(13 * 7);
  // A fixed seed makes each run use the same picture, and unsigned overflow wraps by definition.
  // The top byte is taken because the low bits of such a generator repeat quickly.
  uint32_t state = 12345;
  for (auto& v : grey) {
    state = state * 1103515245u + 12345u;
    v = static_cast<uint8_t>(state >> 24);
  }
  // 13 -> 5 and 7 -> 3: no output pixel lines up with source pixel edges,
  // yet every source pixel carries the same total weight.
  const DecodedImage out = ResampleImage(MakeImage(13, 7, D3DFMT_L8, grey), 5, 3);
  ASSERT_EQ(out.pixels.size(), 15u);
  const double before = std::accumulate(grey.begin(), grey.end(), 0.0) / (13.0 * 7.0);
  const double after = std::accumulate(out.pixels.begin(), out.pixels.end(), 0.0) / 15.0;
  // Equal total weights preserve the mean exactly before rounding. Rounding to nearest moves each
  // output by at most 0.5, so the mean cannot move further either.
  EXPECT_NEAR(after, before, 0.5);
}

TEST(Resample, TransparentPixelsDoNotDarkenColour) {
  // Opaque red beside transparent black.
  const auto src = MakeImage(2, 1, D3DFMT_A8R8G8B8, {0, 0, 255, 255, 0, 0, 0, 0});
  DecodedImage out = ResampleImage(src, 1, 1);
  // Colour is weighted by alpha: red is (255 * 255 + 0 * 0) / (255 + 0) = 255, where a plain
  // average would give 128. Alpha itself is averaged plainly, 127.5 rounding up to 128.
  EXPECT_EQ(out.pixels, (Bytes{0, 0, 255, 128}));
  out = ResampleImage(src, 4, 1);
  // The fourth pixel is left out because it lies wholly on the transparent source pixel, where no
  // alpha is left to weigh a colour; only its alpha is checked below.
  for (size_t x = 0; x < 3; ++x) EXPECT_EQ(out.pixels[x * 4 + 2], 255) << x;
  EXPECT_EQ(out.pixels[3], 255);
  EXPECT_EQ(out.pixels[15], 0);
}

TEST(Resample, ResizesEachAxisOnItsOwn) {
  // A vertical gradient widened: columns repeat, rows keep their values.
  const auto src = MakeImage(1, 3, D3DFMT_A8, {0, 100, 200});
  const DecodedImage out = ResampleImage(src, 3, 3);
  // Mixing up the axes would show as 0, 100, 200 repeated in every row.
  EXPECT_EQ(out.pixels, (Bytes{0, 0, 0, 100, 100, 100, 200, 200, 200}));
}

TEST(Resample, RefusesWhatItCannotResize) {
  // Two bytes are the right length for one pixel of this format, so the format alone must cause
  // the refusal.
  const auto bump = MakeImage(1, 1, D3DFMT_V8U8, {1, 2});
  EXPECT_THROW(ResampleImage(bump, 2, 2), std::invalid_argument);
  const auto argb = Flat(2, 2, D3DFMT_A8R8G8B8, {1, 2, 3, 4});
  EXPECT_THROW(ResampleImage(argb, 0, 2), std::invalid_argument);
  EXPECT_THROW(ResampleImage(argb, 2, kMaxImageSide + 1), std::invalid_argument);
  // A copy one byte short of the 16 that 2x2 needs; argb stays valid, so each call has a single
  // reason to throw.
  auto shortBuffer = argb;
  shortBuffer.pixels.pop_back();
  EXPECT_THROW(ResampleImage(shortBuffer, 2, 2), std::invalid_argument);
}

TEST(NextPowerOfTwo, RoundsUp) {
  // Powers of two map to themselves and zero to 1. Above 0x80000000 the next power does not fit in
  // 32 bits and the result is 0, which callers must not take for a size.
  const std::pair<UINT, UINT> cases[] = {
      {0, 1},           {1, 1},          {2, 2},         {3, 4},
      {1000, 1024},     {1024, 1024},    {16385, 32768}, {0x80000000u, 0x80000000u},
      {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(NextPowerOfTwo(value), expected) << value;
}

}  // namespace
}  // namespace gd
