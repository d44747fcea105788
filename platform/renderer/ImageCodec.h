#pragma once
// Picture decoding for textures: turns the bytes of a picture file (JPEG, PNG,
// BMP, TGA or DDS, told apart by content) into rows of pixels in the byte order
// Direct3D uses, plus the description of the file that D3DX callers read back.
//
// Input is treated as hostile: every decoder checks sizes against the bytes
// it was given before it allocates or reads, refuses pictures wider or taller
// than kMaxImageSide or larger than kMaxImageBytes decoded, and reports a damaged or truncated file
// as a failure rather than as a partly filled picture.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/renderer/D3D9Types.h"

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
};

// What a picture file holds, as stored: its top level's size, how many mip
// levels it carries, and its own pixel format (which may differ from the
// format the decoded pixels are delivered in).
struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

namespace gd {

// Largest width, height or depth any decoder accepts.
inline constexpr UINT kMaxImageSide = 16384;
// Largest decoded picture, at 4 bytes a pixel (8192 × 8192, or 16384 × 4096):
// checked from the header, before anything is allocated for the pixels.
inline constexpr uint64_t kMaxImageBytes = uint64_t{256} << 20;
// Whether a picture of that size may be decoded: at most kMaxImageSide per
// side and kMaxImageBytes decoded.
inline constexpr bool ImageSizeAllowed(uint64_t width, uint64_t height) {
  return width <= kMaxImageSide && height <= kMaxImageSide && width * height * 4 <= kMaxImageBytes;
}

// A decoded picture: the top level (first face, first slice) of the file.
struct DecodedImage {
  UINT width = 0;
  UINT height = 0;
  // Format of `pixels`, one of:
  //   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8  4 bytes per pixel: B, G, R, A (A is
  //                                     255 throughout for X8R8G8B8)
  //   D3DFMT_A8, D3DFMT_L8              1 byte per pixel
  //   D3DFMT_V8U8                       2 bytes: U, V (signed)
  //   D3DFMT_V16U16                     2 little-endian int16: U, V
  D3DFORMAT format = D3DFMT_UNKNOWN;
  // Rows from top to bottom, tightly packed: width * DecodedBytesPerPixel(format)
  // bytes per row.
  std::vector<uint8_t> pixels;
  // The file as stored (for block-compressed DDS files info.Format is the
  // DXTn format while `format` is D3DFMT_A8R8G8B8).
  D3DXIMAGE_INFO info{};
};

// Bytes per pixel of the formats DecodedImage uses; 0 for any other format.
UINT DecodedBytesPerPixel(D3DFORMAT format);

// Decodes a picture file held in memory. The type is taken from the content:
// JPEG, PNG, BMP and DDS by their leading signature, TGA (which has none) by
// a consistent header when nothing else matched.
//   JPEG       -> X8R8G8B8 (info.Format L8 for greyscale files)
//   PNG/BMP/TGA -> A8R8G8B8 when the file carries transparency, X8R8G8B8
//                 otherwise (info.Format L8 / A8L8 for greyscale files)
//   DDS        -> see DecodeDds
// On failure returns nullopt and, when `error` is given, stores a message
// saying what is wrong with the file.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error);

// Decodes a DDS file's top level. DXT1..DXT5 blocks are expanded to A8R8G8B8
// (DXT2/DXT4 colours are divided back out of their premultiplied form);
// uncompressed RGB layouts become A8R8G8B8 when they have an alpha mask and
// X8R8G8B8 otherwise; A8, L8, V8U8 and V16U16 are delivered as stored; A8L8
// becomes A8R8G8B8. The whole surface chain the header declares must be
// present. Cube maps deliver their first face, volumes their first slice.
std::optional<DecodedImage> DecodeDds(std::span<const uint8_t> bytes, std::string* error);

// Writes `height` rows of `width` B,G,R,A pixels, `pitch` bytes apart, as an
// RGBA PNG file. Returns false when the arguments are unusable or the file
// cannot be written.
bool WritePng(const std::filesystem::path& path, UINT width, UINT height, const uint8_t* bgra,
              size_t pitch);

}  // namespace gd
