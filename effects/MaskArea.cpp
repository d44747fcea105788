#include "effects/MaskArea.h"

#include <algorithm>
#include <cstdint>

namespace gd {
namespace {

// The brightest red that still counts as dark: it would let 1/255 of the
// effect through, at most one level of 255 in any channel, which cannot be
// seen. Masks painted with dithering carry such texels all over their dark
// part.
constexpr uint8_t kDarkest = 1;

}  // namespace

MaskArea ShownMaskArea(IDirect3DTexture9* mask) {
  if (!mask) return {};
  D3DSURFACE_DESC desc{};
  if (FAILED(mask->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return {};
  // Four bytes a texel, blue, green, red, alpha in memory.
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return {};
  D3DLOCKED_RECT locked{};
  if (FAILED(mask->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
  const auto width = static_cast<int>(desc.Width), height = static_cast<int>(desc.Height);
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row =
        static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
    for (int x = 0; x < width; ++x) {
      if (row[4 * x + 2] <= kDarkest) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  mask->UnlockRect(0);
  if (right < 0) return MaskArea{0, 0, 0, 0};  // dark everywhere
  const auto across = [width](int x) {
    return std::clamp(static_cast<float>(x) / static_cast<float>(width), 0.0f, 1.0f);
  };
  const auto down = [height](int y) {
    return std::clamp(static_cast<float>(y) / static_cast<float>(height), 0.0f, 1.0f);
  };
  return MaskArea{across(left - 1), down(top - 1), across(right + 2), down(bottom + 2)};
}

}  // namespace gd
