// DDS files: a 4-byte signature, a 124-byte little-endian header describing
// size, mip levels, cube faces or volume depth and the pixel layout, then the
// surfaces. Surfaces are stored face by face, each face as its mip chain from
// the largest level down; uncompressed rows are tightly packed and compressed
// levels are rows of 4x4 blocks. Only the top level of the first face (or
// first slice) is decoded, but the whole declared chain must be present so a
// truncated file is caught.

#include <algorithm>
#include <array>
#include <bit>
#include <new>

#include "platform/renderer/ImageCodec.h"

namespace gd {
namespace {

constexpr size_t kHeaderEnd = 128;  // signature + header; surfaces start here

// Header field offsets, counted from the start of the file.
constexpr size_t kHeight = 12;
constexpr size_t kWidth = 16;
constexpr size_t kDepth = 24;
constexpr size_t kMipCount = 28;
constexpr size_t kPixelFlags = 80;
constexpr size_t kFourCC = 84;
constexpr size_t kBitCount = 88;
constexpr size_t kRedMask = 92;
constexpr size_t kGreenMask = 96;
constexpr size_t kBlueMask = 100;
constexpr size_t kAlphaMask = 104;
constexpr size_t kCaps2 = 112;

// Pixel format flags.
constexpr DWORD kHasAlphaMask = 0x1;
constexpr DWORD kAlphaOnly = 0x2;
constexpr DWORD kHasFourCC = 0x4;
constexpr DWORD kRgb = 0x40;
constexpr DWORD kLuminance = 0x20000;
constexpr DWORD kBumpDuDv = 0x80000;

// Second capability word.
constexpr DWORD kCubeMap = 0x200;
constexpr DWORD kCubeFaces = 0xFC00;  // one bit per face present
constexpr DWORD kVolume = 0x200000;

DWORD ReadU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) |
         (static_cast<DWORD>(b[at + 2]) << 16) | (static_cast<DWORD>(b[at + 3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<DecodedImage> Fail(std::string* error, const std::string& message) {
  if (error) *error = "DDS: " + message;
  return std::nullopt;
}

// How the stored pixels become delivered ones.
enum class Decode {
  kBlocks,  // DXTn, expanded to A8R8G8B8
  kMasks,   // RGB or luminance bit fields, expanded to A8R8G8B8 / X8R8G8B8
  kCopy,    // delivered byte for byte
};

struct Layout {
  D3DFORMAT format;  // as stored
  Decode decode;
  UINT bytes;                     // per pixel, or per 4x4 block for kBlocks
  DWORD red, green, blue, alpha;  // kMasks: bit fields (luminance repeats its mask)
};

// Stored formats this decoder understands, keyed by format for files that
// name one directly in the FourCC field.
constexpr std::array kLayouts = {
    Layout{D3DFMT_DXT1, Decode::kBlocks, 8, 0, 0, 0, 0},
    Layout{D3DFMT_DXT2, Decode::kBlocks, 16, 0, 0, 0, 0},
    Layout{D3DFMT_DXT3, Decode::kBlocks, 16, 0, 0, 0, 0},
    Layout{D3DFMT_DXT4, Decode::kBlocks, 16, 0, 0, 0, 0},
    Layout{D3DFMT_DXT5, Decode::kBlocks, 16, 0, 0, 0, 0},
    Layout{D3DFMT_A8R8G8B8, Decode::kMasks, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    Layout{D3DFMT_X8R8G8B8, Decode::kMasks, 4, 0xFF0000, 0xFF00, 0xFF, 0},
    Layout{D3DFMT_A8B8G8R8, Decode::kMasks, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    Layout{D3DFMT_X8B8G8R8, Decode::kMasks, 4, 0xFF, 0xFF00, 0xFF0000, 0},
    Layout{D3DFMT_R8G8B8, Decode::kMasks, 3, 0xFF0000, 0xFF00, 0xFF, 0},
    Layout{D3DFMT_R5G6B5, Decode::kMasks, 2, 0xF800, 0x7E0, 0x1F, 0},
    Layout{D3DFMT_X1R5G5B5, Decode::kMasks, 2, 0x7C00, 0x3E0, 0x1F, 0},
    Layout{D3DFMT_A1R5G5B5, Decode::kMasks, 2, 0x7C00, 0x3E0, 0x1F, 0x8000},
    Layout{D3DFMT_A4R4G4B4, Decode::kMasks, 2, 0xF00, 0xF0, 0xF, 0xF000},
    Layout{D3DFMT_A8L8, Decode::kMasks, 2, 0xFF, 0xFF, 0xFF, 0xFF00},
    Layout{D3DFMT_L8, Decode::kCopy, 1, 0, 0, 0, 0},
    Layout{D3DFMT_A8, Decode::kCopy, 1, 0, 0, 0, 0},
    Layout{D3DFMT_V8U8, Decode::kCopy, 2, 0, 0, 0, 0},
    Layout{D3DFMT_V16U16, Decode::kCopy, 4, 0, 0, 0, 0},
};

const Layout* FindLayout(D3DFORMAT format) {
  for (const Layout& layout : kLayouts) {
    if (layout.format == format) return &layout;
  }
  return nullptr;
}

// Names the stored format from the header's pixel format block, or
// D3DFMT_UNKNOWN when it is none this decoder knows.
D3DFORMAT StoredFormat(std::span<const uint8_t> b) {
  const DWORD flags = ReadU32(b, kPixelFlags);
  if (flags & kHasFourCC) return static_cast<D3DFORMAT>(ReadU32(b, kFourCC));
  const DWORD bits = ReadU32(b, kBitCount);
  const DWORD r = ReadU32(b, kRedMask);
  const DWORD g = ReadU32(b, kGreenMask);
  const DWORD bl = ReadU32(b, kBlueMask);
  const DWORD a = (flags & kHasAlphaMask) ? ReadU32(b, kAlphaMask) : 0;
  if (flags & kRgb) {
    for (const Layout& layout : kLayouts) {
      if (layout.decode == Decode::kMasks && layout.format != D3DFMT_A8L8 &&
          layout.bytes * 8 == bits && layout.red == r && layout.green == g && layout.blue == bl &&
          layout.alpha == a) {
        return layout.format;
      }
    }
    return D3DFMT_UNKNOWN;
  }
  if (flags & kLuminance) {
    if (bits == 8 && r == 0xFF && a == 0) return D3DFMT_L8;
    if (bits == 16 && r == 0xFF && a == 0xFF00) return D3DFMT_A8L8;
    return D3DFMT_UNKNOWN;
  }
  if (flags & kBumpDuDv) {
    if (bits == 16 && r == 0xFF && g == 0xFF00) return D3DFMT_V8U8;
    if (bits == 32 && r == 0xFFFF && g == 0xFFFF0000) return D3DFMT_V16U16;
    return D3DFMT_UNKNOWN;
  }
  if (flags & kAlphaOnly) {
    if (bits == 8 && ReadU32(b, kAlphaMask) == 0xFF) return D3DFMT_A8;
  }
  return D3DFMT_UNKNOWN;
}

std::string FourCCText(DWORD code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>((code >> (8 * i)) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

uint64_t LevelBytes(const Layout& layout, uint64_t width, uint64_t height) {
  if (layout.decode == Decode::kBlocks)
    return ((width + 3) / 4) * ((height + 3) / 4) * layout.bytes;
  return width * height * layout.bytes;
}

// --- block decoding --------------------------------------------------------

using Texels = std::array<std::array<uint8_t, 4>, 16>;  // B, G, R, A per texel

std::array<uint8_t, 4> Expand565(uint16_t c) {
  const auto r = static_cast<unsigned>((c >> 11) & 0x1F);
  const auto g = static_cast<unsigned>((c >> 5) & 0x3F);
  const auto b = static_cast<unsigned>(c & 0x1F);
  return {static_cast<uint8_t>((b << 3) | (b >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
          static_cast<uint8_t>((r << 3) | (r >> 2)), 255};
}

// (wa * a + wb * b) / (wa + wb), rounded to nearest.
uint8_t Mix(unsigned a, unsigned wa, unsigned b, unsigned wb) {
  const unsigned sum = wa + wb;
  return static_cast<uint8_t>((a * wa + b * wb + sum / 2) / sum);
}

// The 8-byte colour half of a block: two RGB565 end points and 2-bit indices,
// texel 0 in the lowest bits. When the first end point is not greater than
// the second and `threeColour` is allowed (DXT1 only), index 2 is the midpoint
// and index 3 is transparent black; otherwise indices 2 and 3 lie a third and
// two thirds of the way from the first end point to the second.
void DecodeColour(const uint8_t* block, bool threeColour, Texels& out) {
  const uint16_t c0 = ReadU16(block);
  const uint16_t c1 = ReadU16(block + 2);
  std::array<std::array<uint8_t, 4>, 4> palette{};
  palette[0] = Expand565(c0);
  palette[1] = Expand565(c1);
  const bool fourColour = !threeColour || c0 > c1;
  for (size_t ch = 0; ch < 3; ++ch) {
    const unsigned a = palette[0][ch];
    const unsigned b = palette[1][ch];
    if (fourColour) {
      palette[2][ch] = Mix(a, 2, b, 1);
      palette[3][ch] = Mix(a, 1, b, 2);
    } else {
      palette[2][ch] = Mix(a, 1, b, 1);
      palette[3][ch] = 0;
    }
  }
  palette[2][3] = 255;
  palette[3][3] = fourColour ? 255 : 0;
  const DWORD indices = static_cast<DWORD>(block[4]) | (static_cast<DWORD>(block[5]) << 8) |
                        (static_cast<DWORD>(block[6]) << 16) | (static_cast<DWORD>(block[7]) << 24);
  for (size_t i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

// DXT2/DXT3 alpha: 4 bits per texel, texel 0 in the low nibble of byte 0.
void DecodeExplicitAlpha(const uint8_t* block, Texels& out) {
  for (size_t i = 0; i < 16; ++i) {
    const unsigned nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
    out[i][3] = static_cast<uint8_t>(nibble * 17);
  }
}

// DXT4/DXT5 alpha: two end points then 3-bit indices (48 bits, little
// endian). With a0 > a1 the six values between are interpolated; otherwise
// four are, and indices 6 and 7 mean 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, Texels& out) {
  const unsigned a0 = block[0];
  const unsigned a1 = block[1];
  std::array<uint8_t, 8> palette{static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
  if (a0 > a1) {
    for (unsigned i = 1; i <= 6; ++i) palette[i + 1] = Mix(a0, 7 - i, a1, i);
  } else {
    for (unsigned i = 1; i <= 4; ++i) palette[i + 1] = Mix(a0, 5 - i, a1, i);
    palette[6] = 0;
    palette[7] = 255;
  }
  uint64_t bits = 0;
  for (size_t i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (size_t i = 0; i < 16; ++i) out[i][3] = palette[(bits >> (3 * i)) & 7];
}

void Unpremultiply(Texels& texels) {
  for (auto& t : texels) {
    const unsigned a = t[3];
    if (a == 0 || a == 255) continue;
    for (size_t ch = 0; ch < 3; ++ch) {
      t[ch] = static_cast<uint8_t>(std::min(255u, (t[ch] * 255u + a / 2) / a));
    }
  }
}

void DecodeBlocks(D3DFORMAT format, const uint8_t* src, UINT width, UINT height, uint8_t* dst) {
  const UINT blocksWide = (width + 3) / 4;
  const UINT blocksHigh = (height + 3) / 4;
  const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
  Texels texels{};
  for (UINT by = 0; by < blocksHigh; ++by) {
    for (UINT bx = 0; bx < blocksWide; ++bx) {
      const uint8_t* block = src + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes;
      if (format == D3DFMT_DXT1) {
        DecodeColour(block, true, texels);
      } else {
        DecodeColour(block + 8, false, texels);
        if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
          DecodeExplicitAlpha(block, texels);
        } else {
          DecodeInterpolatedAlpha(block, texels);
        }
        if (format == D3DFMT_DXT2 || format == D3DFMT_DXT4) Unpremultiply(texels);
      }
      // Blocks on the right and bottom edges may hang over the picture.
      for (UINT ty = 0; ty < 4 && by * 4 + ty < height; ++ty) {
        for (UINT tx = 0; tx < 4 && bx * 4 + tx < width; ++tx) {
          const size_t at = (static_cast<size_t>(by * 4 + ty) * width + bx * 4 + tx) * 4;
          std::copy_n(texels[ty * 4 + tx].begin(), 4, dst + at);
        }
      }
    }
  }
}

// --- bit-field decoding ----------------------------------------------------

struct Field {
  DWORD mask = 0;
  int shift = 0;
  DWORD max = 0;  // largest value of the field once shifted down
};

Field MakeField(DWORD mask) {
  if (mask == 0) return {};
  const int shift = std::countr_zero(mask);
  return {mask, shift, mask >> shift};
}

uint8_t Extract(DWORD pixel, const Field& f, uint8_t absent) {
  if (f.mask == 0) return absent;
  const DWORD v = (pixel & f.mask) >> f.shift;
  return static_cast<uint8_t>((v * 255 + f.max / 2) / f.max);
}

void DecodeMasks(const Layout& layout, const uint8_t* src, size_t count, uint8_t* dst) {
  const Field r = MakeField(layout.red);
  const Field g = MakeField(layout.green);
  const Field b = MakeField(layout.blue);
  const Field a = MakeField(layout.alpha);
  for (size_t i = 0; i < count; ++i, src += layout.bytes, dst += 4) {
    DWORD pixel = 0;
    for (UINT k = 0; k < layout.bytes; ++k) pixel |= static_cast<DWORD>(src[k]) << (8 * k);
    dst[0] = Extract(pixel, b, 0);
    dst[1] = Extract(pixel, g, 0);
    dst[2] = Extract(pixel, r, 0);
    dst[3] = Extract(pixel, a, 255);
  }
}

}  // namespace

std::optional<DecodedImage> DecodeDds(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 4 || ReadU32(bytes, 0) != MAKEFOURCC('D', 'D', 'S', ' ')) {
    return Fail(error, "missing the 'DDS ' signature");
  }
  if (bytes.size() < kHeaderEnd) {
    return Fail(error, "file is " + std::to_string(bytes.size()) +
                           " bytes, shorter than its 128-byte header");
  }
  const UINT width = ReadU32(bytes, kWidth);
  const UINT height = ReadU32(bytes, kHeight);
  if (width == 0 || height == 0) return Fail(error, "picture has no pixels");
  if (!ImageSizeAllowed(width, height)) {
    return Fail(error, "picture size " + std::to_string(width) + "x" + std::to_string(height) +
                           " exceeds " + std::to_string(kMaxImageSide) + " per side or " +
                           std::to_string(kMaxImageBytes >> 20) + " MiB decoded");
  }

  const DWORD caps2 = ReadU32(bytes, kCaps2);
  D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;
  UINT depth = 1;
  uint64_t faces = 1;
  if (caps2 & kCubeMap) {
    type = D3DRTYPE_CUBETEXTURE;
    faces = static_cast<uint64_t>(std::popcount(caps2 & kCubeFaces));
    if (faces == 0) return Fail(error, "cube map declares no faces");
  } else if (caps2 & kVolume) {
    type = D3DRTYPE_VOLUMETEXTURE;
    depth = std::max<UINT>(1, ReadU32(bytes, kDepth));
    if (depth > kMaxImageSide) {
      return Fail(error, "volume depth " + std::to_string(depth) + " exceeds " +
                             std::to_string(kMaxImageSide));
    }
  }

  const D3DFORMAT format = StoredFormat(bytes);
  const Layout* layout = FindLayout(format);
  if (!layout) {
    const DWORD flags = ReadU32(bytes, kPixelFlags);
    if (flags & kHasFourCC) {
      const DWORD code = ReadU32(bytes, kFourCC);
      if (code == MAKEFOURCC('D', 'X', '1', '0')) {
        return Fail(error, "files with the extended (DX10) header are not supported");
      }
      return Fail(error,
                  "unsupported FourCC '" + FourCCText(code) + "' (" + std::to_string(code) + ")");
    }
    return Fail(error, "unsupported pixel layout (" + std::to_string(ReadU32(bytes, kBitCount)) +
                           " bits, flags " + std::to_string(flags) + ")");
  }

  // A file may claim more levels than its size allows; count only those
  // that can exist.
  const UINT largest = std::max({width, height, depth});
  const UINT possibleLevels = static_cast<UINT>(std::bit_width(largest));
  const UINT levels = std::clamp<UINT>(ReadU32(bytes, kMipCount), 1, possibleLevels);

  uint64_t chain = 0;
  for (UINT level = 0; level < levels; ++level) {
    const uint64_t w = std::max<UINT>(1, width >> level);
    const uint64_t h = std::max<UINT>(1, height >> level);
    const uint64_t d = std::max<UINT>(1, depth >> level);
    chain += LevelBytes(*layout, w, h) * d;
  }
  const uint64_t needed = chain * faces;
  const uint64_t present = bytes.size() - kHeaderEnd;
  if (present < needed) {
    return Fail(error, "file is truncated: its surfaces need " + std::to_string(needed) +
                           " bytes but " + std::to_string(present) + " follow the header");
  }

  DecodedImage image;
  image.width = width;
  image.height = height;
  image.info = D3DXIMAGE_INFO{width, height, depth, levels, format, type, D3DXIFF_DDS};
  const uint8_t* src = bytes.data() + kHeaderEnd;
  const size_t count = static_cast<size_t>(width) * height;
  try {
    switch (layout->decode) {
      case Decode::kBlocks:
        image.format = D3DFMT_A8R8G8B8;
        image.pixels.resize(count * 4);
        DecodeBlocks(format, src, width, height, image.pixels.data());
        break;
      case Decode::kMasks:
        image.format = layout->alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        image.pixels.resize(count * 4);
        DecodeMasks(*layout, src, count, image.pixels.data());
        break;
      case Decode::kCopy:
        image.format = format;
        image.pixels.assign(src, src + count * layout->bytes);
        break;
    }
  } catch (const std::bad_alloc&) {
    return Fail(error, "out of memory for a " + std::to_string(width) + "x" +
                           std::to_string(height) + " picture");
  }
  return image;
}

}  // namespace gd
