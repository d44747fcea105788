#pragma once
// The three pictures the glass-ball layer computes for itself: the bump map
// of a hemisphere that gives the ball its refraction, the mask that trims the
// ball's square to a circle, and the backdrop's vertical colour gradient.

#include <cstdint>
#include <vector>

namespace gd {

inline constexpr int kBallBumpSide = 256;
inline constexpr int kBallMaskSide = 1024;
inline constexpr int kGradientSide = 256;

// 256 × 256 texels of two signed 16-bit offsets, du in the low half: the
// slopes of a hemisphere of radius 128 centred on the map, through atan.
std::vector<uint32_t> BallBumpTexels();
// 1024 × 1024 alpha bytes: 0xFF outside a circle of radius 508 about the
// centre, 0 inside.
std::vector<uint8_t> BallMaskTexels();
// 256 × 256 texels 0x00RRGGBB, row by row from `top` to `bottom` (COLORREFs,
// red in the low byte).
std::vector<uint32_t> GradientTexels(uint32_t top, uint32_t bottom);

}  // namespace gd
