// Picture decoding: every file type built here in memory and decoded back to
// known pixels in Direct3D byte order with the top row first; DXTn blocks with
// hand-computed palettes; DDS layouts, mip chains, cube maps and volumes; and
// damaged, truncated and oversized files refused without reading out of
// bounds.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/renderer/ImageCodec.h"

namespace gd {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds small picture files in memory, hands them to DecodeImage and compares size, formats and
// pixels with values worked out apart from the decoder. One test picture feeds both the BMP, PNG
// and TGA builders and ExpectedBgra, so file and expectation rest on the same pixel formulas; DDS
// files join a header from MakeDds to data given by the case. Tables of cases drive the
// parameterised tests, and the rejection and damage tests reuse the builders, patching or cutting
// their output. The last tests go the other way and check WritePng by decoding what it wrote.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so the result is little-endian: 0x11223344 is stored as 44 33 22 11.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// --- the test picture --------------------------------------------------------

// 5x3 so that 24-bit BMP rows need padding; every pixel differs, so a flipped
// or mirrored decode or swapped channels cannot pass.
constexpr int kW = 5;
constexpr int kH = 3;

struct Rgba {
  uint8_t r, g, b, a;
};

// With x up to 4 and y up to 2 no channel wraps: red ends at 230, green at 200, blue at 215, and
// alpha falls from 255 at (0, 0) to 55 at (4, 2). Red depends on x alone and green on y alone, so
// a mirrored or flipped row order shows directly. A larger kW or kH would need these factors
// checked again.
Rgba PicturePixel(int x, int y, bool translucent) {
  return {static_cast<uint8_t>(30 + 50 * x), static_cast<uint8_t>(20 + 90 * y),
          static_cast<uint8_t>(5 + 17 * x + 71 * y),
          static_cast<uint8_t>(translucent ? 255 - 25 * (x + 2 * y) : 255)};
}

// Runs from 10 to 200 without repeating a value: two rows differ by at most 30, less than the 40
// between columns.
uint8_t GreyPixel(int x, int y) {
  return static_cast<uint8_t>(10 + 40 * x + 15 * y);
}

// The picture as `channels` bytes per pixel (1 grey, 3 RGB, 4 RGBA), rows top
// to bottom.
Bytes Picture(int channels, bool translucent = true) {
  Bytes out;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Rgba p = PicturePixel(x, y, translucent);
      // Grey has a ramp of its own instead of being derived from the RGB values, and `translucent`
      // has no effect on it. It matters only for four channels.
      if (channels == 1) {
        out.push_back(GreyPixel(x, y));
        continue;
      }
      out.insert(out.end(), {p.r, p.g, p.b});
      if (channels == 4) out.push_back(p.a);
    }
  }
  return out;
}

// What a decode of Picture(channels, translucent) must give: B,G,R,A.
Bytes ExpectedBgra(int channels, bool translucent = true) {
  Bytes out;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Rgba p = PicturePixel(x, y, translucent);
      if (channels == 1) {
        const uint8_t g = GreyPixel(x, y);
        // One stored grey byte must come back in all three colour channels. Pictures without an
        // alpha channel are expected with 255 in the fourth byte.
        out.insert(out.end(), {g, g, g, 255});
      } else {
        out.insert(out.end(), {p.b, p.g, p.r, channels == 4 ? p.a : uint8_t{255}});
      }
    }
  }
  return out;
}

// --- file builders -----------------------------------------------------------

// A BMP with a 40-byte header, 24 or 32 bits per pixel, rows bottom-up unless
// `topDown` (stored as a negative height).
Bytes MakeBmp(int channels, bool topDown, bool translucent = true) {
  const Bytes rgba = Picture(channels, translucent);
  // BMP rows are padded to a multiple of four bytes: 5 * 3 = 15 becomes 16, while 5 * 4 = 20 stays
  // 20.
  const uint32_t stride = (kW * channels + 3) & ~3u;
  // File header plus info header, 54 bytes. The pixels start right behind them, and the rejection
  // cases count on this layout when they patch fields at fixed offsets.
  const uint32_t offset = 14 + 40;
  Bytes b = {'B', 'M'};
  Put32(b, offset + stride * kH);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, kW);
  // The cast keeps the two's complement pattern, so -3 is stored as 0xFFFFFFFD.
  Put32(b, static_cast<uint32_t>(topDown ? -kH : kH));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(channels * 8));
  // These 24 bytes complete the info header. The first of them is at offset 30, the compression
  // field that the BmpRle case overwrites.
  for (int i = 0; i < 6; ++i) Put32(b, 0);  // no compression, sizes, palette counts
  for (int row = 0; row < kH; ++row) {
    // In a bottom-up file row 0 holds y = 2, the lowest line of the picture.
    const int y = topDown ? row : kH - 1 - row;
    const size_t start = b.size();
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = &rgba[static_cast<size_t>((y * kW + x) * channels)];
      // BMP stores blue first, so the RGB source bytes are taken in reverse.
      b.insert(b.end(), {p[2], p[1], p[0]});
      if (channels == 4) b.push_back(p[3]);
    }
    // Fills the row with zeros up to the stride: one byte at 24 bits per pixel, none at 32.
    b.resize(start + stride, 0);
  }
  return b;
}

// Write callback for stb. One file may arrive in several pieces, so each call adds to the end of
// the vector that `context` points to.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

Bytes MakePng(int channels, bool translucent = true) {
  const Bytes pixels = Picture(channels, translucent);
  Bytes out;
  // Non-fatal checks are used in the builders because a fatal assertion cannot leave a function
  // that returns a value.
  EXPECT_TRUE(stbi_write_png_to_func(Append, &out, kW, kH, channels, pixels.data(), kW * channels));
  return out;
}

Bytes MakeTga(int channels, bool rle) {
  const Bytes pixels = Picture(channels);
  // The RLE switch is a global of stb_image_write. It is put back afterwards, so the order in
  // which files are built does not matter.
  const int saved = stbi_write_tga_with_rle;
  stbi_write_tga_with_rle = rle ? 1 : 0;
  Bytes out;
  EXPECT_TRUE(stbi_write_tga_to_func(Append, &out, kW, kH, channels, pixels.data()));
  stbi_write_tga_with_rle = saved;
  return out;
}

// Lets unique_ptr own the TurboJPEG handle, which is a plain void*.
struct TjDestroy {
  void operator()(void* h) const { tjDestroy(h); }
};

// A 16x16 JPEG of four flat 8x8 quadrants (top-left, top-right, bottom-left,
// bottom-right), each given as one pixel in `pixelFormat`.
Bytes MakeJpeg(int pixelFormat, int subsampling, const std::array<Bytes, 4>& quadrants) {
  const int size = 16;
  // The pixel size is taken from the first quadrant, so all four must hold the same number of
  // bytes: 3 for RGB, 1 for grey, 4 for CMYK.
  const size_t bpp = quadrants[0].size();
  Bytes pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The lower half adds 2 and the right half adds 1: (12, 3) takes quadrant 1 and (3, 12)
      // quadrant 2. The borders fall on JPEG's 8x8 block grid, so no luminance block mixes two
      // colours and the compression loss stays small.
      const Bytes& q = quadrants[(y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0)];
      pixels.insert(pixels.end(), q.begin(), q.end());
    }
  }
  std::unique_ptr<void, TjDestroy> tj(tjInitCompress());
  // A null pointer and zero size make TurboJPEG allocate the output itself. That memory has to go
  // back through tjFree, after the bytes have been copied out.
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  // The fourth argument is the row pitch in bytes, 16 * 3 = 48 for RGB. Quality is 95, with no
  // flags.
  const int rc = tjCompress2(tj.get(), pixels.data(), size, static_cast<int>(size * bpp), size,
                             pixelFormat, &jpeg, &jpegSize, subsampling, 95, 0);
  EXPECT_EQ(rc, 0) << tjGetErrorStr2(tj.get());
  Bytes out(jpeg, jpeg + jpegSize);
  tjFree(jpeg);
  return out;
}

Bytes MakeColourJpeg() {
  return MakeJpeg(TJPF_RGB, TJSAMP_444,
                  {Bytes{220, 30, 40}, {30, 200, 60}, {20, 40, 210}, {240, 240, 240}});
}

// DDS pixel format flags and capability bits, as the files store them.
constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40,
                   kLuminance = 0x20000, kBump = 0x80000;
// kAllFaces covers six bits, one for each face. The cube flag without any of them is one of the
// rejected cases.
constexpr uint32_t kCube = 0x200, kAllFaces = 0xFC00, kVolume = 0x200000;

// The defaults describe a 4x4 file identified by FourCC, so a case with a single DXT block need
// only name its code. Designated initialisers must follow the order of these members.
struct DdsDesc {
  uint32_t width = 4, height = 4;
  uint32_t pixelFlags = kFourCC;
  uint32_t fourCC = 0;
  uint32_t bits = 0;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
  // Zero here, or in `depth`, also leaves the matching header flag unset, as in a file that does
  // not have the feature.
  uint32_t mips = 0;
  uint32_t caps2 = 0;
  uint32_t depth = 0;
};

// Nothing checks that `data` fits the description. The rejection cases rely on that to build files
// that are too short or promise too much.
Bytes MakeDds(const DdsDesc& d, const Bytes& data) {
  Bytes b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  // 0x1007 marks caps, height, width and pixel format as present. The mip count and depth flags
  // are added only when those fields are used.
  Put32(b, 0x1007 | (d.mips ? 0x20000u : 0) | (d.depth ? 0x800000u : 0));
  // Height comes before width in this header.
  Put32(b, d.height);
  Put32(b, d.width);
  Put32(b, 0);  // pitch, unused by readers
  Put32(b, d.depth);
  Put32(b, d.mips);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);
  Put32(b, d.pixelFlags);
  Put32(b, d.fourCC);
  Put32(b, d.bits);
  for (uint32_t m : d.masks) Put32(b, m);
  // 0x1000 is the texture bit. Mip chains add the mipmap and complex bits, and cube maps and
  // volumes the complex bit.
  Put32(b, 0x1000 | (d.mips ? 0x400008u : 0) | (d.caps2 ? 0x8u : 0));
  Put32(b, d.caps2);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  // Four bytes of magic plus a 124-byte header. A field added or left out above would shift the
  // pixel data and is caught here.
  EXPECT_EQ(b.size(), 128u);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// (31, 0, 16) gives 0xF810 and (0, 63, 0) gives 0x07E0. The arguments are not masked, so red and
// blue must stay below 32 and green below 64.
uint16_t Rgb565(unsigned r5, unsigned g6, unsigned b5) {
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// A DXT colour half whose texel i uses index i % 4.
Bytes ColourBlock(uint16_t c0, uint16_t c1) {
  Bytes b;
  Put16(b, c0);
  Put16(b, c1);
  uint32_t indices = 0;
  // Two bits per texel, texel 0 lowest. Each row of four becomes the byte 0xE4, binary 11 10 01
  // 00, so every palette entry appears once in every row.
  for (uint32_t i = 0; i < 16; ++i) indices |= (i % 4) << (2 * i);
  Put32(b, indices);
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A DXT5 alpha half whose texel i uses index i % 8.
Bytes InterpolatedAlphaBlock(uint8_t a0, uint8_t a1) {
  uint64_t bits = 0;
  // Three bits per texel make 48 bits in all, which is why a 64-bit integer collects them before
  // its low six bytes are written out, lowest first.
  for (uint64_t i = 0; i < 16; ++i) bits |= (i % 8) << (3 * i);
  Bytes b = {a0, a1};
  for (int i = 0; i < 6; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return b;
}

// A DXT3 alpha half whose texel i has alpha nibble i.
Bytes ExplicitAlphaBlock() {
  Bytes b;
  // Byte i holds texel 2i in its low nibble and texel 2i + 1 in its high one: the first byte is
  // 0x10, the last 0xFE. A nibble n is expected to decode to n * 17, so 15 becomes 255.
  for (uint8_t i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>((2 * i) | ((2 * i + 1) << 4)));
  return b;
}

Bytes MakeDxt1Dds() {
  // 8x8 with two levels: 4 blocks, then 1.
  Bytes data;
  for (int i = 0; i < 5; ++i) {
    data = Concat(data, ColourBlock(Rgb565(31, 0, 16), Rgb565(0, 63, 0)));
  }
  return MakeDds({.width = 8, .height = 8, .fourCC = D3DFMT_DXT1, .mips = 2}, data);
}

Bytes MakeArgbDds() {
  DdsDesc d{.width = 2,
            .height = 2,
            .pixelFlags = kRgb | kAlphaPixels,
            .bits = 32,
            .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  // Sixteen bytes are exactly 2 * 2 * 4. The test that cuts files short needs a fixture without
  // spare bytes at its end.
  return MakeDds(d, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
}

// --- lossless formats ----------------------------------------------------------

struct LosslessCase {
  const char* name;
  // A function and not ready bytes, so the file is built inside the running test and a failed
  // check in a builder is reported there.
  std::function<Bytes()> make;
  Bytes expected;  // B,G,R,A
  // `format` is the layout of the delivered pixels, `stored` what the info block reports about the
  // file. They differ for grey pictures, which are stored as L8 but delivered as X8R8G8B8.
  D3DFORMAT format;
  D3DFORMAT stored;
  D3DXIMAGE_FILEFORMAT file;
};

class Lossless : public testing::TestWithParam<LosslessCase> {};

TEST_P(Lossless, DecodesEveryPixelTopRowFirst) {
  const auto& c = GetParam();
  std::string error;
  const auto image = DecodeImage(c.make(), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, static_cast<UINT>(kW));
  EXPECT_EQ(image->height, static_cast<UINT>(kH));
  EXPECT_EQ(image->format, c.format);
  // Comparing whole vectors also checks the size: 5 * 3 * 4 = 60 bytes, so rows must be delivered
  // without padding.
  EXPECT_EQ(image->pixels, c.expected);
  EXPECT_EQ(image->info.Width, static_cast<UINT>(kW));
  EXPECT_EQ(image->info.Height, static_cast<UINT>(kH));
  EXPECT_EQ(image->info.Depth, 1u);
  EXPECT_EQ(image->info.MipLevels, 1u);
  EXPECT_EQ(image->info.Format, c.stored);
  EXPECT_EQ(image->info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(image->info.ImageFileFormat, c.file);
}

// The two Bmp32 cases share the same header and differ only in their fourth bytes: varying values
// give A8R8G8B8, all 255 gives X8R8G8B8. For PNG the channel's presence decides instead, as
// PngRgbaOpaque shows.
INSTANTIATE_TEST_SUITE_P(
    Files, Lossless,
    testing::Values(LosslessCase{"Bmp24BottomUp", [] { return MakeBmp(3, false); }, ExpectedBgra(3),
                                 D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DXIFF_BMP},
                    LosslessCase{"Bmp24TopDown", [] { return MakeBmp(3, true); }, ExpectedBgra(3),
                                 D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DXIFF_BMP},
                    LosslessCase{"Bmp32Translucent", [] { return MakeBmp(4, false); },
                                 ExpectedBgra(4), D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DXIFF_BMP},
                    LosslessCase{"Bmp32Opaque", [] { return MakeBmp(4, false, false); },
                                 ExpectedBgra(4, false), D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                 D3DXIFF_BMP},
                    LosslessCase{"PngGrey", [] { return MakePng(1); }, ExpectedBgra(1),
                                 D3DFMT_X8R8G8B8, D3DFMT_L8, D3DXIFF_PNG},
                    LosslessCase{"PngRgb", [] { return MakePng(3); }, ExpectedBgra(3),
                                 D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DXIFF_PNG},
                    LosslessCase{"PngRgba", [] { return MakePng(4); }, ExpectedBgra(4),
                                 D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DXIFF_PNG},
                    // An alpha channel makes the picture A8R8G8B8 even when it is opaque.
                    LosslessCase{"PngRgbaOpaque", [] { return MakePng(4, false); },
                                 ExpectedBgra(4, false), D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
                                 D3DXIFF_PNG},
                    LosslessCase{"TgaGreyRaw", [] { return MakeTga(1, false); }, ExpectedBgra(1),
                                 D3DFMT_X8R8G8B8, D3DFMT_L8, D3DXIFF_TGA},
                    LosslessCase{"TgaRgbRaw", [] { return MakeTga(3, false); }, ExpectedBgra(3),
                                 D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DXIFF_TGA},
                    LosslessCase{"TgaRgbRle", [] { return MakeTga(3, true); }, ExpectedBgra(3),
                                 D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DXIFF_TGA},
                    LosslessCase{"TgaRgbaRaw", [] { return MakeTga(4, false); }, ExpectedBgra(4),
                                 D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DXIFF_TGA},
                    LosslessCase{"TgaRgbaRle", [] { return MakeTga(4, true); }, ExpectedBgra(4),
                                 D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DXIFF_TGA}),
    [](const auto& info) { return std::string(info.param.name); });

// --- JPEG ----------------------------------------------------------------------

struct JpegCase {
  const char* name;
  int pixelFormat;
  int subsampling;
  // Each entry is one pixel in the byte layout that `pixelFormat` names, and MakeJpeg repeats it
  // over an 8x8 area.
  std::array<Bytes, 4> quadrants;  // in pixelFormat
  std::array<Rgba, 4> expected;    // alpha unused
  D3DFORMAT stored;
};

class Jpeg : public testing::TestWithParam<JpegCase> {};

TEST_P(Jpeg, DecodesQuadrantsToOpaqueBgrx) {
  const auto& c = GetParam();
  std::string error;
  const auto image = DecodeImage(MakeJpeg(c.pixelFormat, c.subsampling, c.quadrants), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 16u);
  ASSERT_EQ(image->height, 16u);
  EXPECT_EQ(image->format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(image->info.Format, c.stored);
  EXPECT_EQ(image->info.ImageFileFormat, D3DXIFF_JPG);
  ASSERT_EQ(image->pixels.size(), 16u * 16u * 4u);
  // Starts at byte 3 and steps by four, so it visits the fourth byte of each pixel, which must be
  // 255 even though JPEG has no alpha.
  for (size_t i = 3; i < image->pixels.size(); i += 4) ASSERT_EQ(image->pixels[i], 255) << i;
  // Sample inside each quadrant, away from its edges.
  const std::array<std::pair<int, int>, 4> centres = {{{3, 3}, {12, 3}, {3, 12}, {12, 12}}};
  for (size_t q = 0; q < 4; ++q) {
    const auto [x, y] = centres[q];
    // Four bytes per pixel and 16 pixels per row: (12, 3) is at byte (3 * 16 + 12) * 4 = 240.
    const uint8_t* p = &image->pixels[static_cast<size_t>((y * 16 + x) * 4)];
    const Rgba& e = c.expected[q];
    // The pixels are in B, G, R order while the expected values are named, hence the crossed
    // indices. JPEG is lossy, so a difference of 10 is allowed.
    EXPECT_NEAR(p[0], e.b, 10) << "quadrant " << q;
    EXPECT_NEAR(p[1], e.g, 10) << "quadrant " << q;
    EXPECT_NEAR(p[2], e.r, 10) << "quadrant " << q;
  }
}

// In the Cmyk case each expected channel is the stored ink byte times K over 255: red is 255 * 255
// / 255 = 255, and the dark grey is 255 * 64 / 255 = 64. Such a file is reported as X8R8G8B8, a
// grey one as L8.
INSTANTIATE_TEST_SUITE_P(
    Files, Jpeg,
    testing::Values(
        JpegCase{"Colour",
                 TJPF_RGB,
                 TJSAMP_444,
                 {Bytes{220, 30, 40}, {30, 200, 60}, {20, 40, 210}, {240, 240, 240}},
                 {Rgba{220, 30, 40, 0}, {30, 200, 60, 0}, {20, 40, 210, 0}, {240, 240, 240, 0}},
                 D3DFMT_X8R8G8B8},
        JpegCase{"Grey",
                 TJPF_GRAY,
                 TJSAMP_GRAY,
                 {Bytes{20}, {90}, {160}, {230}},
                 {Rgba{20, 20, 20, 0}, {90, 90, 90, 0}, {160, 160, 160, 0}, {230, 230, 230, 0}},
                 D3DFMT_L8},
        // Inverted CMYK (255 = no ink), as these files store it: red is
        // C=255 M=0 Y=0 K=255; a dark grey is C=M=Y=255 with K=64.
        JpegCase{"Cmyk",
                 TJPF_CMYK,
                 TJSAMP_444,
                 {Bytes{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 64}},
                 {Rgba{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {64, 64, 64, 0}},
                 D3DFMT_X8R8G8B8}),
    [](const auto& info) { return std::string(info.param.name); });

// --- DXTn blocks -------------------------------------------------------------------

struct Bgra {
  // In the byte order of decoded pixels. The alpha member is not compared by the test, which reads
  // the expected alpha from DxtCase::alpha.
  uint8_t b, g, r, a;
};

struct DxtCase {
  const char* name;
  D3DFORMAT format;
  // One whole 4x4 block: 8 bytes for DXT1, or 8 bytes of alpha followed by 8 of colour for the
  // other formats.
  Bytes block;
  std::array<Bgra, 4> colours;    // texel i has colour colours[i % 4] ...
  std::array<uint8_t, 16> alpha;  // ... and alpha alpha[i]
};

class Dxt : public testing::TestWithParam<DxtCase> {};

TEST_P(Dxt, DecodesBlockPalette) {
  const auto& c = GetParam();
  std::string error;
  // Only the FourCC is given, so the default size of 4x4 applies and the block fills the picture:
  // 16 texels, 64 bytes.
  const auto image = DecodeImage(MakeDds({.fourCC = c.format}, c.block), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(image->info.Format, c.format);
  ASSERT_EQ(image->pixels.size(), 64u);
  for (size_t i = 0; i < 16; ++i) {
    const uint8_t* p = &image->pixels[i * 4];
    const Bgra& e = c.colours[i % 4];
    // Interpolated entries can be rounded either way, so a difference of one is accepted.
    EXPECT_NEAR(p[0], e.b, 1) << "texel " << i;
    EXPECT_NEAR(p[1], e.g, 1) << "texel " << i;
    EXPECT_NEAR(p[2], e.r, 1) << "texel " << i;
    EXPECT_NEAR(p[3], c.alpha[i], 1) << "texel " << i;
  }
}

// End points used below: P = 565(31, 0, 16) = RGB(255, 0, 132) and
// G = 565(0, 63, 0) = RGB(0, 255, 0). As 16-bit numbers P > G.
const Bgra kP{132, 0, 255, 255};
const Bgra kG{0, 255, 0, 255};
// Blue is 2 * 132 / 3 = 88, green 255 / 3 = 85 and red 2 * 255 / 3 = 170. kPGG swaps the weights.
const Bgra kPPG{88, 85, 170, 255};  // two thirds P, one third G
const Bgra kPGG{44, 170, 85, 255};  // one third P, two thirds G
constexpr std::array<uint8_t, 16> kOpaque = {255, 255, 255, 255, 255, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};

// With the first alpha greater, the six values between are sevenths: index 2 of (255, 0) is 6 *
// 255 / 7 = 219 and index 7 is 255 / 7 = 36. Otherwise four values are fifths and the last two
// fixed: index 2 of (40, 200) is (4 * 40 + 200) / 5 = 72, index 5 is (40 + 4 * 200) / 5 = 168,
// index 6 is 0 and index 7 is 255. Swapping the colour end points of a DXT3 block therefore swaps
// only which palette entry an index picks, without a transparent one.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Dxt,
    testing::Values(
        DxtCase{"Dxt1FourColour",
                D3DFMT_DXT1,
                ColourBlock(Rgb565(31, 0, 16), Rgb565(0, 63, 0)),
                {kP, kG, kPPG, kPGG},
                kOpaque},
        // First end point not greater: index 2 is the midpoint, index 3
        // transparent black.
        DxtCase{"Dxt1ThreeColour",
                D3DFMT_DXT1,
                ColourBlock(Rgb565(0, 63, 0), Rgb565(31, 0, 16)),
                {kG, kP, Bgra{66, 128, 128, 255}, Bgra{0, 0, 0, 0}},
                {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}},
        DxtCase{"Dxt1EqualEndPoints",
                D3DFMT_DXT1,
                ColourBlock(Rgb565(31, 0, 16), Rgb565(31, 0, 16)),
                {kP, kP, kP, Bgra{0, 0, 0, 0}},
                {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0}},
        // DXT3/DXT5 colour halves always use four colours, whatever the order.
        DxtCase{"Dxt3ExplicitAlpha",
                D3DFMT_DXT3,
                Concat(ExplicitAlphaBlock(), ColourBlock(Rgb565(0, 63, 0), Rgb565(31, 0, 16))),
                {kG, kP, kPGG, kPPG},
                {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}},
        DxtCase{"Dxt5EightAlphas",
                D3DFMT_DXT5,
                Concat(InterpolatedAlphaBlock(255, 0),
                       ColourBlock(Rgb565(31, 0, 16), Rgb565(0, 63, 0))),
                {kP, kG, kPPG, kPGG},
                {255, 0, 219, 182, 146, 109, 73, 36, 255, 0, 219, 182, 146, 109, 73, 36}},
        DxtCase{"Dxt5SixAlphas",
                D3DFMT_DXT5,
                Concat(InterpolatedAlphaBlock(40, 200),
                       ColourBlock(Rgb565(31, 0, 16), Rgb565(0, 63, 0))),
                {kP, kG, kPPG, kPGG},
                {40, 200, 72, 104, 136, 168, 0, 255, 40, 200, 72, 104, 136, 168, 0, 255}},
        // Premultiplied: 565(8, 16, 4) = RGB(66, 65, 33) at alpha 128 is
        // RGB(131, 129, 66) once divided by the alpha.
        DxtCase{"Dxt4Premultiplied",
                D3DFMT_DXT4,
                Concat(Bytes{128, 128, 0, 0, 0, 0, 0, 0},  // every texel at index 0
                       ColourBlock(Rgb565(8, 16, 4), Rgb565(8, 16, 4))),
                {Bgra{66, 129, 131, 0}, Bgra{66, 129, 131, 0}, Bgra{66, 129, 131, 0},
                 Bgra{66, 129, 131, 0}},
                {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

// The four blocks cover 8x8 texels, so columns 6 and 7 and rows 5 to 7 must be dropped, not
// wrapped into the next row.
TEST(Dxt, BlocksFillRowsTopFirstAndCropAtTheEdges) {
  // 6x5: 2x2 blocks, the right and bottom ones partly outside. Each block is
  // one solid colour (all indices 0).
  const std::array<uint16_t, 4> solid = {Rgb565(31, 0, 0), Rgb565(0, 63, 0), Rgb565(0, 0, 31),
                                         Rgb565(31, 63, 0)};
  Bytes data;
  for (uint16_t c : solid) {
    // The colour is the first end point and index 0 selects it, so the zero second end point does
    // not show.
    Put16(data, c);
    Put16(data, 0);
    Put32(data, 0);
  }
  std::string error;
  const auto image =
      DecodeImage(MakeDds({.width = 6, .height = 5, .fourCC = D3DFMT_DXT1}, data), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 6u);
  ASSERT_EQ(image->height, 5u);
  ASSERT_EQ(image->pixels.size(), 6u * 5u * 4u);
  auto at = [&](int x, int y) {
    const uint8_t* p = &image->pixels[static_cast<size_t>((y * 6 + x) * 4)];
    return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  using Px = std::array<uint8_t, 4>;
  // Each pair of probes below reads opposite corners of a visible block area. Column 4 starts the
  // second block and row 4 the third, and (5, 4) is the last pixel, from the fourth.
  EXPECT_EQ(at(0, 0), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(3, 3), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(4, 0), (Px{0, 255, 0, 255}));
  EXPECT_EQ(at(5, 3), (Px{0, 255, 0, 255}));
  EXPECT_EQ(at(0, 4), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(5, 4), (Px{0, 255, 255, 255}));
}

// --- uncompressed DDS --------------------------------------------------------

struct UncompressedCase {
  const char* name;
  DdsDesc desc;  // 2x2
  Bytes data;    // top row first
  // What the header describes. `format` beneath it is what the pixels are delivered in: 16-bit and
  // 24-bit colour is widened to four bytes, while L8, A8 and the signed formats keep their layout.
  D3DFORMAT stored;
  D3DFORMAT format;
  Bytes expected;
};

class DdsUncompressed : public testing::TestWithParam<UncompressedCase> {};

TEST_P(DdsUncompressed, DeliversPixelsInDirect3DOrder) {
  const auto& c = GetParam();
  std::string error;
  const auto image = DecodeImage(MakeDds(c.desc, c.data), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  EXPECT_EQ(image->info.Format, c.stored);
  EXPECT_EQ(image->info.ImageFileFormat, D3DXIFF_DDS);
  EXPECT_EQ(image->info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(image->format, c.format);
  EXPECT_EQ(image->pixels, c.expected);
  // Ties the buffer size to DecodedBytesPerPixel, which callers can use to find their way in the
  // pixels: 4 bytes in all for a 2x2 L8 picture, 16 for V16U16.
  EXPECT_EQ(image->pixels.size(), 4u * DecodedBytesPerPixel(image->format));
}

// Leaves the FourCC at zero, so the masks alone identify the layout. Later tests take the result
// and change its size, mip count or caps.
DdsDesc Masked(uint32_t flags, uint32_t bits, std::array<uint32_t, 4> masks) {
  return {.width = 2, .height = 2, .pixelFlags = flags, .bits = bits, .masks = masks};
}

// Sixteen different values, so any exchange of bytes or pixels changes the result.
const Bytes kArgbBytes = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};

// Narrow channels are stretched to the full range. The last R5G6B5 pixel, bytes 10 84, is 0x8410:
// 16 * 255 / 31 gives 132 and 32 * 255 / 63 gives 130. In A1R5G5B5, 0xFC00 is opaque red and
// 0x7C00 the same red with alpha 0. A8B8G8R8 has red in its lowest byte, so 10, 20, 30, 40 comes
// out as 30, 20, 10, 40. Luminance stays one byte here, unlike grey PNG and TGA pictures, which
// are widened.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DdsUncompressed,
    testing::Values(
        UncompressedCase{"A8R8G8B8",
                         Masked(kRgb | kAlphaPixels, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
                         kArgbBytes, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, kArgbBytes},
        // The fourth byte of X8R8G8B8 is padding and comes out as 255.
        UncompressedCase{"X8R8G8B8",
                         Masked(kRgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}),
                         kArgbBytes,
                         D3DFMT_X8R8G8B8,
                         D3DFMT_X8R8G8B8,
                         {10, 20, 30, 255, 50, 60, 70, 255, 90, 100, 110, 255, 130, 140, 150, 255}},
        UncompressedCase{"R8G8B8",
                         Masked(kRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}),
                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                         D3DFMT_R8G8B8,
                         D3DFMT_X8R8G8B8,
                         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
        UncompressedCase{"A8B8G8R8",
                         Masked(kRgb | kAlphaPixels, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
                         kArgbBytes,
                         D3DFMT_A8B8G8R8,
                         D3DFMT_A8R8G8B8,
                         {30, 20, 10, 40, 70, 60, 50, 80, 110, 100, 90, 120, 150, 140, 130, 160}},
        // Red, green, blue, and 565(16, 32, 16).
        UncompressedCase{"R5G6B5",
                         Masked(kRgb, 16, {0xF800, 0x7E0, 0x1F, 0}),
                         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84},
                         D3DFMT_R5G6B5,
                         D3DFMT_X8R8G8B8,
                         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 132, 130, 132, 255}},
        UncompressedCase{"A1R5G5B5",
                         Masked(kRgb | kAlphaPixels, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}),
                         {0x00, 0xFC, 0x00, 0x7C, 0xE0, 0x83, 0x1F, 0x00},
                         D3DFMT_A1R5G5B5,
                         D3DFMT_A8R8G8B8,
                         {0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 255, 255, 0, 0, 0}},
        UncompressedCase{"A8L8",
                         Masked(kLuminance | kAlphaPixels, 16, {0xFF, 0, 0, 0xFF00}),
                         {10, 200, 20, 201, 30, 202, 40, 203},
                         D3DFMT_A8L8,
                         D3DFMT_A8R8G8B8,
                         {10, 10, 10, 200, 20, 20, 20, 201, 30, 30, 30, 202, 40, 40, 40, 203}},
        UncompressedCase{"L8",
                         Masked(kLuminance, 8, {0xFF, 0, 0, 0}),
                         {9, 8, 7, 6},
                         D3DFMT_L8,
                         D3DFMT_L8,
                         {9, 8, 7, 6}},
        UncompressedCase{"A8",
                         Masked(kAlpha, 8, {0, 0, 0, 0xFF}),
                         {9, 8, 7, 6},
                         D3DFMT_A8,
                         D3DFMT_A8,
                         {9, 8, 7, 6}},
        // Signed U then V per pixel, delivered as stored.
        UncompressedCase{"V8U8",
                         Masked(kBump, 16, {0xFF, 0xFF00, 0, 0}),
                         {0x81, 0x7F, 0x00, 0xFF, 0x10, 0xF0, 0x22, 0x33},
                         D3DFMT_V8U8,
                         D3DFMT_V8U8,
                         {0x81, 0x7F, 0x00, 0xFF, 0x10, 0xF0, 0x22, 0x33}},
        UncompressedCase{"V16U16", Masked(kBump, 32, {0xFFFF, 0xFFFF0000, 0, 0}), kArgbBytes,
                         D3DFMT_V16U16, D3DFMT_V16U16, kArgbBytes},
        // Some files name an uncompressed format by its number in the FourCC.
        UncompressedCase{"FourCCNumber",
                         DdsDesc{.width = 2, .height = 2, .fourCC = D3DFMT_A8R8G8B8}, kArgbBytes,
                         D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, kArgbBytes}),
    [](const auto& info) { return std::string(info.param.name); });

// --- DDS structure -------------------------------------------------------------

TEST(Dds, TakesTheTopLevelAndReportsTheMipCount) {
  // 4x4 L8 with levels of 16, 4 and 1 bytes.
  Bytes data(21);
  // Numbered from 1 to 21, so the level a byte came from can be told by its value.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
  DdsDesc d = Masked(kLuminance, 8, {0xFF, 0, 0, 0});
  d.width = d.height = 4;
  d.mips = 3;
  std::string error;
  auto image = DecodeImage(MakeDds(d, data), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->info.MipLevels, 3u);
  EXPECT_EQ(image->pixels, Bytes(data.begin(), data.begin() + 16));

  // The whole chain must be there.
  Bytes shortChain(data.begin(), data.end() - 1);
  // The missing byte belongs to the 1x1 level, which is not part of the result, and the file is
  // refused all the same.
  EXPECT_FALSE(DecodeImage(MakeDds(d, shortChain), &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;

  // A count larger than the size allows is cut to what can exist.
  d.mips = 0xFFFFFFFF;
  // A 4x4 picture can be halved to 2x2 and 1x1, so three levels are the most there can be. The
  // limit has to apply before the length check, or these 21 bytes would count as truncated.
  image = DecodeImage(MakeDds(d, data), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->info.MipLevels, 3u);
}

TEST(Dds, CubeMapDeliversItsFirstFace) {
  DdsDesc d = Masked(kAlpha, 8, {0, 0, 0, 0xFF});
  d.caps2 = kCube | kAllFaces;
  // Six faces of 2x2 single-byte pixels. They are numbered from 100, so the first face is 100 to
  // 103.
  Bytes data(6 * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(100 + i);
  std::string error;
  const auto image = DecodeImage(MakeDds(d, data), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(image->pixels, (Bytes{100, 101, 102, 103}));
  // Five faces are left. The first is still complete, but the file must contain all that its caps
  // announce.
  data.resize(5 * 4);
  EXPECT_FALSE(DecodeImage(MakeDds(d, data), &error));
}

TEST(Dds, VolumeDeliversItsFirstSlice) {
  DdsDesc d = Masked(kLuminance, 8, {0xFF, 0, 0, 0});
  d.caps2 = kVolume;
  d.depth = 3;
  // Three slices of four bytes. Only the first is delivered, while info.Depth still reports 3.
  Bytes data(3 * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(50 + i);
  std::string error;
  const auto image = DecodeImage(MakeDds(d, data), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(image->info.Depth, 3u);
  EXPECT_EQ(image->pixels, (Bytes{50, 51, 52, 53}));
}

struct RejectCase {
  const char* name;
  std::function<Bytes()> make;
  // Matched as a part of the message, so the wording around it may change.
  const char* message;  // expected within the error
};

class Rejected : public testing::TestWithParam<RejectCase> {};

TEST_P(Rejected, FailsWithAClearMessage) {
  const auto& c = GetParam();
  std::string error;
  EXPECT_FALSE(DecodeImage(c.make(), &error));
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Replaces the bytes at `at` in the output of `make`.
std::function<Bytes()> Patched(std::function<Bytes()> make, size_t at, Bytes with) {
  // Captures by copy because the returned function runs long after the arguments are gone.
  return [=] {
    Bytes b = make();
    // Overwrites in place, so `at` plus the length of `with` must lie within the file. Checksums
    // are not renewed: the PNG cases leave a stale one behind their changed IHDR and still expect
    // the message about size.
    std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
}

// The offset of the first frame header (SOF0) in a JPEG.
size_t JpegFrameHeader(const Bytes& jpeg) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    // FF C0 marks a baseline frame. From the marker, height is at +5 and width at +7, behind two
    // marker bytes, a two-byte length and the precision byte.
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
  }
  // Marks the test as failed but does not stop it, so callers go on with offset 0.
  ADD_FAILURE() << "no frame header";
  return 0;
}

// The patched bytes 21 4E, or 4E 21 where the format is big-endian, are 20001, above the limit per
// side. PngJustOverTheDecodedSize asks for 16384 * 4097 pixels: at four bytes each that is
// 268,500,992, only 65,536 more than 256 MiB. BmpOffsetInsideHeader sets the pixel offset to 20,
// while the headers reach to 54.
INSTANTIATE_TEST_SUITE_P(
    Files, Rejected,
    testing::Values(
        RejectCase{"Empty", [] { return Bytes{}; }, "empty"},
        RejectCase{"Unknown",
                   [] {
                     return Bytes{'h', 'e', 'l', 'l', 'o'};
                   },
                   "unrecognised"},
        RejectCase{"DdsNoPixels", [] { return MakeDds({.width = 0, .fourCC = D3DFMT_DXT1}, {}); },
                   "no pixels"},
        RejectCase{"DdsTooWide",
                   [] { return MakeDds({.width = 16385, .fourCC = D3DFMT_DXT1}, {}); },
                   "exceeds 16384"},
        RejectCase{"DdsHugeButEmpty",
                   [] {
                     // 8192 * 8192 * 4 is exactly 256 MiB, which is still within the size limit,
                     // so the refusal has to come from comparing the 64 bytes present with the
                     // size promised.
                     return MakeDds({.width = 8192, .height = 8192, .fourCC = D3DFMT_A8R8G8B8},
                                    Bytes(64));
                   },
                   "truncated"},
        // Within 16384 per side but over 256 MiB decoded: refused from the header.
        RejectCase{
            "DdsOverTheDecodedSize",
            [] { return MakeDds({.width = 16384, .height = 16384, .fourCC = D3DFMT_DXT1}, {}); },
            "256 MiB"},
        RejectCase{"DdsExtendedHeader",
                   [] { return MakeDds({.fourCC = MAKEFOURCC('D', 'X', '1', '0')}, Bytes(256)); },
                   "DX10"},
        RejectCase{"DdsUnknownFourCC",
                   [] { return MakeDds({.fourCC = MAKEFOURCC('A', 'T', 'I', '2')}, Bytes(256)); },
                   "'ATI2'"},
        RejectCase{"DdsUnknownMasks",
                   [] {
                     // Sixteen bytes are enough for 2x2 pixels of 32 bits, so the channel order is
                     // the only thing left to object to.
                     return MakeDds(Masked(kRgb, 32, {0xFF000000, 0xFF0000, 0xFF00, 0}), Bytes(16));
                   },
                   "unsupported pixel layout"},
        RejectCase{"DdsCubeWithoutFaces",
                   [] {
                     DdsDesc d = Masked(kAlpha, 8, {0, 0, 0, 0xFF});
                     d.caps2 = kCube;
                     // Room for all six faces, so the missing face bits are the only reason to
                     // refuse.
                     return MakeDds(d, Bytes(24));
                   },
                   "no faces"},
        RejectCase{"BmpTooWide", Patched([] { return MakeBmp(3, false); }, 18, {0x21, 0x4E}),
                   "exceeds 16384"},
        RejectCase{"BmpRle", Patched([] { return MakeBmp(3, false); }, 30, {1}), "compression"},
        RejectCase{"BmpOffsetInsideHeader", Patched([] { return MakeBmp(3, false); }, 10, {20}),
                   "offset"},
        // IHDR width is big-endian at byte 16.
        RejectCase{"PngTooWide", Patched([] { return MakePng(3); }, 16, {0, 0, 0x4E, 0x21}),
                   "exceeds 16384"},
        RejectCase{"TgaTooWide", Patched([] { return MakeTga(3, false); }, 12, {0x21, 0x4E}),
                   "exceeds 16384"},
        RejectCase{"JpegTooWide",
                   [] {
                     Bytes b = MakeColourJpeg();
                     const size_t at = JpegFrameHeader(b) + 7;  // width, big-endian
                     b[at] = 0x4E;
                     b[at + 1] = 0x21;
                     return b;
                   },
                   "exceeds 16384"},
        // Small files whose headers promise 16384 × 16384 (1 GiB decoded), or
        // just over 256 MiB: refused before any pixel memory is taken.
        RejectCase{"JpegHuge",
                   [] {
                     Bytes b = MakeColourJpeg();
                     const size_t at = JpegFrameHeader(b) + 5;  // height, then width, big-endian
                     // Both sides become 0x4000 = 16384, which the limit per side still allows, so
                     // only the limit on decoded size can refuse the file.
                     b[at] = 0x40, b[at + 1] = 0x00, b[at + 2] = 0x40, b[at + 3] = 0x00;
                     return b;
                   },
                   "256 MiB"},
        RejectCase{"PngHuge",
                   Patched([] { return MakePng(3); }, 16, {0, 0, 0x40, 0, 0, 0, 0x40, 0}),
                   "256 MiB"},
        RejectCase{"PngJustOverTheDecodedSize",
                   Patched([] { return MakePng(3); }, 16, {0, 0, 0x40, 0, 0, 0, 0x10, 0x01}),
                   "256 MiB"},
        RejectCase{"TgaHuge", Patched([] { return MakeTga(3, true); }, 12, {0, 0x40, 0, 0x40}),
                   "256 MiB"},
        RejectCase{"BmpHuge",
                   Patched([] { return MakeBmp(3, false); }, 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0}),
                   "256 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit per side is inclusive: this width passes, while DdsTooWide, with 16385, is refused. At
// one byte per pixel the picture also stays far below the limit on decoded size.
TEST(Dds, AcceptsTheLargestSide) {
  DdsDesc d = Masked(kAlpha, 8, {0, 0, 0, 0xFF});
  d.width = kMaxImageSide;
  d.height = 1;
  std::string error;
  const auto image = DecodeImage(MakeDds(d, Bytes(kMaxImageSide, 7)), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->pixels.size(), size_t{kMaxImageSide});
}

// --- damaged files ---------------------------------------------------------------

struct FixtureCase {
  const char* name;
  std::function<Bytes()> make;
};

class Damaged : public testing::TestWithParam<FixtureCase> {};

TEST_P(Damaged, EveryShorterPrefixFails) {
  const Bytes full = GetParam().make();
  std::string error;
  // The whole file has to decode first, or the failures of its prefixes would prove nothing about
  // cutting it.
  ASSERT_TRUE(DecodeImage(full, &error)) << error;
  for (size_t length = 0; length < full.size(); ++length) {
    // A copy of exactly `length` bytes, so a read past the end is caught by
    // the address sanitizer.
    const auto prefix = std::make_unique<uint8_t[]>(length + 1);
    std::copy_n(full.begin(), length, prefix.get());
    // Cleared for each length, so the check for a message below sees what this call wrote.
    error.clear();
    EXPECT_FALSE(DecodeImage(std::span<const uint8_t>(prefix.get(), length), &error))
        << "prefix of " << length << " of " << full.size() << " bytes decoded";
    EXPECT_FALSE(error.empty()) << length;
  }
}

// Tries three values at each byte: all bits clear, all bits set, and the original with its top bit
// flipped. Either outcome is accepted, since a changed colour byte still leaves a valid picture;
// what must hold is that a success has a consistent size and a failure a message.
TEST_P(Damaged, AlteredBytesNeverBreakTheDecoder) {
  const Bytes full = GetParam().make();
  for (size_t at = 0; at < full.size(); ++at) {
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(full[at] ^ 0x80)}) {
      Bytes altered = full;
      altered[at] = value;
      std::string error;
      if (const auto image = DecodeImage(altered, &error)) {
        // Starting the product with a size_t keeps it from overflowing in 32 bits when an altered
        // header claims a large size.
        ASSERT_EQ(image->pixels.size(),
                  size_t{image->width} * image->height * DecodedBytesPerPixel(image->format));
      } else {
        ASSERT_FALSE(error.empty());
      }
    }
  }
}

// A fixture added here has to end with a byte the decoder insists on, because
// EveryShorterPrefixFails also tries the file with only its last byte removed. For the DXT1 file
// that byte belongs to the smaller mip level.
INSTANTIATE_TEST_SUITE_P(Files, Damaged,
                         testing::Values(FixtureCase{"Bmp24", [] { return MakeBmp(3, false); }},
                                         FixtureCase{"Bmp32", [] { return MakeBmp(4, true); }},
                                         FixtureCase{"Png", [] { return MakePng(4); }},
                                         FixtureCase{"TgaRaw", [] { return MakeTga(4, false); }},
                                         FixtureCase{"TgaRle", [] { return MakeTga(3, true); }},
                                         FixtureCase{"Jpeg", MakeColourJpeg},
                                         FixtureCase{"DdsDxt1", MakeDxt1Dds},
                                         FixtureCase{"DdsA8R8G8B8", MakeArgbDds},
                                         FixtureCase{"DdsDxt5",
                                                     [] {
                                                       return MakeDds(
                                                           {.fourCC = D3DFMT_DXT5},
                                                           Concat(InterpolatedAlphaBlock(40, 200),
                                                                  ColourBlock(1234, 4321)));
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- writing -------------------------------------------------------------------

class TempDir {
 public:
  TempDir() {
    // Not const, since mkdtemp replaces the six X characters in place with the name it chose.
    std::string pattern = (std::filesystem::temp_directory_path() / "imagecodec-XXXXXX").string();
    // An empty path stands for a failed creation.
    path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~TempDir() {
    std::error_code ignored;
    // The guard keeps a failed creation from removing anything, and the error_code overload keeps
    // the destructor from throwing.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(WritePng, WritesRowsAtTheirPitchAndReadsBack) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // 5 * 4 + 12 = 32 bytes from one row to the next, of which 20 are pixels.
  const size_t pitch = kW * 4 + 12;  // rows padded with bytes that must not leak in
  const Bytes expected = ExpectedBgra(4);
  // The filler also covers the padding, so a writer that took the rows as adjacent would put 0xEE
  // bytes into the picture.
  Bytes rows(pitch * kH, 0xEE);
  for (int y = 0; y < kH; ++y) {
    std::copy_n(expected.begin() + y * kW * 4, kW * 4,
                rows.begin() + static_cast<std::ptrdiff_t>(y * pitch));
  }
  const auto file = dir.path() / "out.png";
  ASSERT_TRUE(WritePng(file, kW, kH, rows.data(), pitch));
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as the declaration of a function.
  const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto image = DecodeImage(written, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(image->format, D3DFMT_A8R8G8B8);
  // WritePng takes B, G, R, A rows and DecodeImage returns the same order, so the bytes must match
  // exactly, alpha included.
  EXPECT_EQ(image->pixels, expected);
}

TEST(WritePng, RefusesUnusableArguments) {
  TempDir dir;
  // Sixteen bytes hold 2x2 pixels at the smallest valid pitch of 8. Each call below spoils one
  // argument: a directory that does not exist, a pitch one byte short, a width of zero, and null
  // pixels.
  const Bytes pixels(16, 0);
  EXPECT_FALSE(WritePng(dir.path() / "missing" / "out.png", 2, 2, pixels.data(), 8));
  EXPECT_FALSE(WritePng(dir.path() / "short-pitch.png", 2, 2, pixels.data(), 7));
  EXPECT_FALSE(WritePng(dir.path() / "empty.png", 0, 2, pixels.data(), 8));
  EXPECT_FALSE(WritePng(dir.path() / "null.png", 2, 2, nullptr, 8));
}

}  // namespace
}  // namespace gd
