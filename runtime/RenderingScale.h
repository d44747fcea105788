#pragma once
// The rendering scale: the share of the screen's pixels the scene is drawn
// with, before the final copy to the window scales it up. A scale counts
// pixels, not lengths: 50 % draws half as many pixels as the screen has
// (about 71 % of its width and of its height).

#include <string_view>
#include <utility>

namespace gd {

// The scales the player draws at, largest first, in percent of the screen's
// pixels. The settings dialog offers the first three; the automatic choice
// on a software rasteriser goes on to the smaller ones when half the pixels
// still cost more than the pace allows (35 % is 59 % of each side, 25 % half
// of each side).
inline constexpr int kRenderingScales[] = {100, 75, 50, 35, 25};

// The back buffer's size for a window of `width` × `height` at `percent` of
// its pixels: the same shape, each side at least 1 pixel, never larger
// than the window.
std::pair<unsigned, unsigned> ScaledSize(unsigned width, unsigned height, int percent);

// Whether a GL renderer name names a software rasteriser (llvmpipe,
// softpipe, swrast), where drawing costs the processor.
bool IsSoftwareRenderer(std::string_view rendererName);

}  // namespace gd
