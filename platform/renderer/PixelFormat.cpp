/*
 * Maps a Direct3D pixel format to the GL formats, swizzle and size used to store it, by searching
 * one constant table.
 */
#include "platform/renderer/PixelFormat.h"

namespace gd {
namespace {

constexpr std::array<GLint, 4> kRgba = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
// Reads alpha as 1 whatever is stored, for formats whose pixels carry no usable alpha. The X8
// formats use kRgba instead and set opaqueAlpha, the last field of their rows.
constexpr std::array<GLint, 4> kRgbOne = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};

// Bytes B,G,R,A in memory are GL_BGRA with GL_UNSIGNED_BYTE.
const PixelFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, kRgba, 4, true},
    {D3DFMT_X8R8G8B8, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, kRgba, 4, true, true},
    {D3DFMT_A8B8G8R8, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRgba, 4, true},
    {D3DFMT_X8B8G8R8, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRgba, 4, true, true},
    // An alpha-only texture samples as (0, 0, 0, a).
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, 1, true},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}, 1, true},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}, 2, true},
    // Signed bump offsets: bytes du, dv; missing channels read as 1.
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, 2, false},
    {D3DFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, 4, false},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRgbOne, 2, true},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgba, 2, true},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgbOne, 2, true},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgba, 2, true},
};

}  // namespace

// A linear search that returns a copy of the row, so callers hold no reference into the table.
// Callers must check for an empty result before using it, since a format without a row gives
// nullopt.
std::optional<PixelFormat> PixelFormatFor(D3DFORMAT format) {
  for (const auto& entry : kFormats) {
    if (entry.format == format) return entry;
  }
  return std::nullopt;
}

}  // namespace gd
